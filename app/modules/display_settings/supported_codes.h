#pragma once

// What one monitor supports of the OSD page's VCP codes, from its DDC/CI
// capabilities string or, where that is missing or plainly wrong, from reads
// of the codes themselves; and the on-disk cache that keeps the answer per
// monitor identity, so the slow capabilities request runs once per monitor.

#include "app/core/channel_replies.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

struct SupportedCodes {
    enum class Source { capabilities, probe };
    Source source = Source::capabilities;
    std::vector<int> codes; // ascending
    bool supports(int code) const;
    bool operator==(const SupportedCodes&) const = default;
};

// The page's codes the capabilities reply ("getDdcCiCapabilities") lists,
// or nullopt when the reply cannot be believed: no vcp list, or one naming
// none of the page's codes (a monitor that answers brightness but lists
// only 02 has a broken string, not no controls).
std::optional<SupportedCodes> SupportedCodesFromCapabilities(const ReplyMap& reply,
                                                             const std::vector<int>& pageCodes);

// The key a monitor's stored data goes under (MonitorKey) for its entry in
// the display list.
std::string MonitorIdentityKey(const ReplyMap& displayEntry);

// What the monitor under an identity key must still match for a stored
// answer to hold: with an EDID identity the identity itself (another EDID is
// another identity); keyed by displayId, the monitor's name and model, so
// another monitor on that output is asked again.
std::string MonitorFingerprint(const ReplyMap& displayEntry);

// The answers by identity key, in one JSON file; unreadable or foreign
// content reads as empty. Bounded: kMaxMonitors entries (the oldest stored
// goes first), a file past kMaxFileBytes is not read.
class SupportedCodesCache {
public:
    static constexpr std::size_t kMaxMonitors = 64;
    static constexpr qint64 kMaxFileBytes = 256 * 1024;

    explicit SupportedCodesCache(QString file);
    // monitor_capabilities.json in the app's data folder.
    static QString defaultFile();

    // The answer stored for the key, when its fingerprint still matches; a
    // mismatch drops it.
    std::optional<SupportedCodes> find(const std::string& key, const std::string& fingerprint);
    void store(const std::string& key, const std::string& fingerprint, const SupportedCodes& codes);

private:
    struct Entry {
        std::string fingerprint;
        SupportedCodes codes;
        int64_t order = 0;
    };
    void load();
    void save() const;

    QString file_;
    bool loaded_ = false;
    std::map<std::string, Entry> entries_;
    int64_t nextOrder_ = 0;
};

} // namespace qelmor::app
