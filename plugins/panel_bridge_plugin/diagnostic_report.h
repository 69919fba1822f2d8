#pragma once

// The diagnostic report: what a user can send when a monitor cannot be
// controlled (the app's and Windows' versions, every display with its ids,
// connection and EDID, the caller's notes and log lines), with whatever
// names the user or the machine taken out.

#include "engine/encodable_value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelmor::platform::windows {
class WindowsApi;
}

namespace qelmor::plugins::panel_bridge {

// Takes out of a text: the values it was given (the user's name, the
// machine's, the profile folder), wherever they stand as a word and in any
// ASCII case; then every file path (C:\…, \\server\…, /home/…, ~/…), since
// folders are named after people.
class Redactor {
public:
    void addSecret(std::string value, std::string placeholder);
    std::string apply(std::string_view text) const;
    // Every string inside (list items, map values; keys are the report's own).
    engine::EncodableValue apply(const engine::EncodableValue& value) const;

private:
    std::vector<std::pair<std::string, std::string>> secrets_; // longest first
};

// The user's and the machine's names and folders from the environment
// (USERNAME, COMPUTERNAME, USERDOMAIN, USERPROFILE, HOMEPATH).
Redactor RedactorFor(platform::windows::WindowsApi& windows);

// "Windows 11 Pro 23H2 (build 22631.2861)" from the CurrentVersion key; the
// key still says "Windows 10" on Windows 11, whose builds start at 22000.
std::string WindowsVersionText(platform::windows::WindowsApi& windows);

// The connection kind of an output technology: "hdmi", "displayPort",
// "internal", … ("other" for a value it does not know).
std::string ConnectionName(uint32_t outputTechnology);

// At most this many log lines, the last ones, each cut to kMaxLogLineLength
// bytes: a report stays small whatever the caller sends.
inline constexpr std::size_t kMaxLogLines = 200;
inline constexpr std::size_t kMaxLogLineLength = 2000;

// The report for "getDiagnosticReport"'s arguments, redacted.
engine::EncodableValue BuildDiagnosticReport(platform::windows::WindowsApi& windows,
                                             const engine::EncodableValue& arguments);

} // namespace qelmor::plugins::panel_bridge
