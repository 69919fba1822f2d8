/*
 * Gathers the Windows version, the attached displays and the caller's notes and log lines into one
 * map, then redacts that map before returning it. BuildDiagnosticReport first collects raw values:
 * registry text, display records with their EDIDs, and a table of output technologies, joined by
 * list index and GDI device name. RedactorFor then turns environment values into secrets, and
 * Redactor::apply walks the finished map string by string. Each string goes through two passes,
 * names first and paths second, because the path pass must also swallow what follows a replaced
 * profile folder.
 */
#include "plugins/panel_bridge_plugin/diagnostic_report.h"

#include "contracts/panel_bridge_display.h"
#include "plugins/common/edid.h"
#include "plugins/panel_bridge_plugin/active_paths.h"
#include "plugins/panel_bridge_plugin/display_routines.h"

#include "platform/windows/display_config_packets.h"
#include "platform/windows/text.h"
#include "platform/windows/windows_api.h"

#include <algorithm>
#include <map>

namespace qelmor::plugins::panel_bridge {

namespace win = platform::windows;
namespace key = contracts::panel_bridge_display::key;
namespace redacted = contracts::panel_bridge_display::redacted;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// Bytes from 0x80 up count as word characters, so the UTF-8 bytes of an accented letter belong to
// the word around them: the secret "ann" does not match inside "annë". The cast is needed because
// plain char may be signed, which would make those bytes negative and the comparison false.
bool IsWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Folds ASCII letters only; other bytes pass through unchanged, so multi-byte UTF-8 sequences stay
// intact and the locale plays no part.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsAt(std::string_view text, std::size_t at, std::string_view wanted) {
    // Turns down a match that would run past the end, so the loop can index text[at + i] without a
    // further check.
    if (at + wanted.size() > text.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (Lower(text[at + i]) != Lower(wanted[i])) return false;
    return true;
}

// Where a path ends: at white space or a character that closes a quote,
// bracket or list in a log line.
bool EndsPath(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\'' || c == '<' || c == '>' ||
           c == '|' || c == ',' || c == ';' || c == ')' || c == ']' || c == '}';
}

bool StartsToken(std::string_view text, std::size_t at) {
    if (at == 0) return true;
    const char before = text[at - 1];
    return !IsWordCharacter(before) && before != '/' && before != '\\' && before != '.' && before != '-';
}

// The length of the path starting at `at`, or 0 when none starts there.
std::size_t PathLength(std::string_view text, std::size_t at) {
    if (!StartsToken(text, at)) return 0;
    const auto rest = text.substr(at);
    std::size_t start = 0;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const std::string_view redactedPath = redacted::kPath;
    // The placeholder counts as a root only when a separator follows it; standing alone it has
    // nothing left to take out.
    if (rest.starts_with(redactedPath) && rest.size() > redactedPath.size() &&
        (rest[redactedPath.size()] == '\\' || rest[redactedPath.size()] == '/')) {
        start = redactedPath.size(); // what follows a profile folder already taken out
    } else if (rest.size() >= 3 && isLetter(rest[0]) && rest[1] == ':' &&
               (rest[2] == '\\' || rest[2] == '/')) {
        start = 3; // C:\…
    } else if (rest.size() >= 3 && rest[0] == '\\' && rest[1] == '\\' && IsWordCharacter(rest[2])) {
        start = 2; // \\server\share; \\.\DISPLAY1 and \\?\DISPLAY#… are devices, kept
    } else if (rest.size() >= 2 && rest[0] == '~' && rest[1] == '/') {
        start = 2;
    } else if (rest.size() >= 2 && rest[0] == '/' && (IsWordCharacter(rest[1]) || rest[1] == '.')) {
        // A POSIX path has at least two parts, so "1/2" or "a/b" stays.
        std::size_t end = 1;
        while (end < rest.size() && !EndsPath(rest[end]))
            ++end;
        // For "/home/ann" end is 9 and "home/ann" holds another slash, so the result is 9; "/home"
        // gives 0. This branch returns at once, so the folder-name lookahead below does not apply
        // to it.
        return rest.substr(1, end - 1).find('/') != std::string_view::npos ? end : 0;
    } else {
        return 0;
    }
    std::size_t end = start;
    // In "C:\Users\Ann Lee\a.txt failed" the scan first stops at the space at 12. The next word,
    // "Lee", runs into a backslash at 16, so end jumps there and the scan goes on. At the space at
    // 22 the word "failed" meets no separator, so 22 is returned.
    for (;;) {
        while (end < rest.size() && !EndsPath(rest[end]))
            ++end;
        // Windows folder names hold spaces ("C:\Users\Ann Lee\…"): a space
        // followed by a word that goes on into a folder is still the path.
        if (end + 1 >= rest.size() || rest[end] != ' ') return end;
        std::size_t next = end + 1;
        while (next < rest.size() && !EndsPath(rest[next]) && rest[next] != '\\' && rest[next] != '/')
            ++next;
        if (next >= rest.size() || (rest[next] != '\\' && rest[next] != '/')) return end;
        end = next;
    }
}

std::optional<std::u16string> Environment(win::ShellApi& shell, const char16_t* name) {
    std::u16string buffer(256, u'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t got =
            shell.GetEnvironmentVariableW(name, buffer.data(), static_cast<uint32_t>(buffer.size()));
        // Zero stands for an unset variable as well as an empty one, so neither becomes a secret.
        if (got == 0) return std::nullopt;
        if (got < buffer.size()) return buffer.substr(0, got);
        // On success the count leaves out the terminating null and is below the buffer size;
        // otherwise it is the size needed, null included. A 300-character value gives 301 for the
        // first buffer of 256, then 300 once the buffer holds 301. The value can grow between
        // calls, hence the loop, and the attempt limit keeps it finite.
        buffer.assign(got, u'\0');
    }
    return std::nullopt;
}

std::optional<std::u16string> RegistryText(win::RegistryApi& registry, const char16_t* subKey,
                                           const char16_t* name) {
    uint32_t size = 0;
    // This first call passes no buffer and only asks for the size in bytes. A value that is
    // missing, not a string, empty or above 4096 bytes gives nullopt.
    if (registry.RegGetValueW(win::kHkeyLocalMachine, subKey, name, win::kRrfRtRegSz, nullptr, nullptr,
                              &size) != 0 ||
        size == 0 || size > 4096)
        return std::nullopt;
    // Halving turns bytes into UTF-16 units, with one unit to spare. "23H2" with its null takes 10
    // bytes: the buffer gets 6 units, is resized to 5 after the second call, and the loop below
    // drops the null to leave 4.
    std::u16string text(size / 2 + 1, u'\0');
    if (registry.RegGetValueW(win::kHkeyLocalMachine, subKey, name, win::kRrfRtRegSz, nullptr, text.data(),
                              &size) != 0)
        return std::nullopt;
    text.resize(std::min<std::size_t>(size / 2, text.size()));
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

std::optional<uint32_t> RegistryDword(win::RegistryApi& registry, const char16_t* subKey,
                                      const char16_t* name) {
    uint32_t value = 0;
    uint32_t size = sizeof(value);
    // The type flag makes the call fail for a value that is not a DWORD, so a string stored under
    // this name gives nullopt rather than a meaningless number.
    if (registry.RegGetValueW(win::kHkeyLocalMachine, subKey, name, win::kRrfRtRegDword, nullptr, &value,
                              &size) != 0)
        return std::nullopt;
    return value;
}

// The hex dump and size go in before decoding, so an EDID that cannot be decoded still reaches the
// report, with the error text in place of the decoded fields.
EncodableValue EdidMap(const std::vector<uint8_t>& bytes) {
    EncodableMap map;
    map[EncodableValue(key::kHex)] = EncodableValue(EdidHex(bytes));
    map[EncodableValue(key::kSize)] = EncodableValue(static_cast<int64_t>(bytes.size()));
    const EdidDecoding decoding = DecodeEdid(bytes);
    if (!decoding.edid) {
        map[EncodableValue(key::kError)] = EncodableValue(decoding.error);
        return EncodableValue(std::move(map));
    }
    const DecodedEdid& edid = *decoding.edid;
    map[EncodableValue(key::kManufacturer)] = EncodableValue(edid.manufacturer);
    map[EncodableValue(key::kProductCode)] = EncodableValue(static_cast<int32_t>(edid.productCode));
    map[EncodableValue(key::kSerialNumber)] = EncodableValue(static_cast<int64_t>(edid.serialNumber));
    map[EncodableValue(key::kSerialText)] = EncodableValue(edid.serialText);
    map[EncodableValue(key::kProductName)] = EncodableValue(edid.productName);
    map[EncodableValue(key::kWeek)] = EncodableValue(static_cast<int32_t>(edid.week));
    map[EncodableValue(key::kYear)] = EncodableValue(static_cast<int32_t>(edid.year));
    map[EncodableValue(key::kModelYear)] = EncodableValue(edid.modelYear);
    map[EncodableValue(key::kVersion)] =
        EncodableValue(std::to_string(edid.version) + "." + std::to_string(edid.revision));
    map[EncodableValue(key::kPreferredWidth)] = EncodableValue(static_cast<int32_t>(edid.preferredWidth));
    map[EncodableValue(key::kPreferredHeight)] = EncodableValue(static_cast<int32_t>(edid.preferredHeight));
    map[EncodableValue(key::kExtensionCount)] = EncodableValue(static_cast<int32_t>(edid.extensionCount));
    map[EncodableValue(key::kChecksumValid)] = EncodableValue(edid.checksumValid);
    return EncodableValue(std::move(map));
}

// The output technology of each GDI device's first active path.
std::map<std::u16string, uint32_t> OutputTechnologies(win::DisplayConfigApi& displayConfig) {
    std::map<std::u16string, uint32_t> technologies;
    // A failed query leaves no paths, so the map is empty and the report's connection fields come
    // out null.
    const ActivePaths active = QueryActivePaths(displayConfig);
    for (const win::DisplayConfigPathInfo& path : active.paths) {
        std::u16string sourceName;
        // A path whose source name cannot be read is skipped. emplace leaves an existing entry
        // alone, which is what keeps the first path's technology when cloned outputs share a
        // source.
        if (win::GetSourceDeviceName(displayConfig, path.sourceInfo.adapterId, path.sourceInfo.id,
                                     &sourceName) == 0)
            technologies.emplace(std::move(sourceName), path.targetInfo.outputTechnology);
    }
    return technologies;
}

} // namespace

// The size check also keeps empty values out, which apply relies on: it calls front() and back()
// on each secret, and an empty match would not move its position forward.
void Redactor::addSecret(std::string value, std::string placeholder) {
    // A one-letter name would take every such letter out of the report.
    if (value.size() < 2) return;
    secrets_.emplace_back(std::move(value), std::move(placeholder));
    // apply takes the first secret that matches, so longer ones must come first: with user "ann"
    // and machine "ann-pc", trying "ann" first would leave "-pc" behind. The sort is stable, so
    // for two equal names the one added earlier wins; RedactorFor adds the user name before the
    // machine name.
    std::stable_sort(secrets_.begin(), secrets_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::string Redactor::apply(std::string_view text) const {
    // The first pass writes to a separate string, so a placeholder just inserted is not searched
    // for secrets again.
    std::string named;
    named.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [secret, placeholder] : secrets_) {
            const std::size_t end = i + secret.size();
            // A word boundary is asked for only at an end of the secret that is itself a word
            // character. "ann" is not taken out of "Hannah", but a secret that begins with a
            // backslash, such as a home path, may follow any character.
            const bool wordStart =
                i == 0 || !IsWordCharacter(text[i - 1]) || !IsWordCharacter(secret.front());
            if (!wordStart || !EqualsAt(text, i, secret)) continue;
            if (end < text.size() && IsWordCharacter(text[end]) && IsWordCharacter(secret.back())) continue;
            named += placeholder;
            i = end;
            replaced = true;
            break;
        }
        if (!replaced) named.push_back(text[i++]);
    }
    std::string out;
    out.reserve(named.size());
    for (std::size_t i = 0; i < named.size();) {
        // With the profile folder "C:\Users\ann" as a secret, "C:\Users\ann\log.txt" arrives here
        // as the path placeholder plus "\log.txt". PathLength measures both together, so a single
        // placeholder comes out and the file name is gone too.
        const std::size_t length = PathLength(named, i);
        if (length > 0) {
            out += redacted::kPath;
            i += length;
        } else {
            out.push_back(named[i++]);
        }
    }
    return out;
}

// Rebuilds lists and maps recursively. Values that are neither text nor a container, such as
// numbers and null, are returned as they are.
EncodableValue Redactor::apply(const EncodableValue& value) const {
    if (const auto* text = value.getIf<std::string>()) return EncodableValue(apply(std::string_view(*text)));
    if (const auto* list = value.getIf<EncodableList>()) {
        EncodableList out;
        out.reserve(list->size());
        for (const EncodableValue& item : *list)
            out.push_back(apply(item));
        return EncodableValue(std::move(out));
    }
    if (const auto* map = value.getIf<EncodableMap>()) {
        EncodableMap out;
        for (const auto& [name, item] : *map)
            out[name] = apply(item);
        return EncodableValue(std::move(out));
    }
    return value;
}

Redactor RedactorFor(win::WindowsApi& windows) {
    Redactor redactor;
    win::ShellApi& shell = windows.shell();
    const std::pair<const char16_t*, const char*> names[] = {
        {u"USERPROFILE", redacted::kPath},   {u"HOMEPATH", redacted::kPath},
        {u"USERNAME", redacted::kUser},      {u"COMPUTERNAME", redacted::kMachine},
        {u"USERDOMAIN", redacted::kMachine},
    };
    // Secrets are stored as UTF-8 because apply compares them byte by byte with the report's UTF-8
    // strings.
    for (const auto& [name, placeholder] : names)
        if (const auto value = Environment(shell, name))
            redactor.addSecret(win::Utf16ToUtf8(*value), placeholder);
    return redactor;
}

// Each part may be missing: without a product name the text starts with "Windows", a missing
// release or revision is left out, and without a build number the whole parenthesis is dropped,
// revision included.
std::string WindowsVersionText(win::WindowsApi& windows) {
    static constexpr const char16_t* kKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    win::RegistryApi& registry = windows.registry();
    std::string product = win::Utf16ToUtf8(RegistryText(registry, kKey, u"ProductName").value_or(u"Windows"));
    const std::string build =
        win::Utf16ToUtf8(RegistryText(registry, kKey, u"CurrentBuildNumber").value_or(u""));
    const auto release = RegistryText(registry, kKey, u"DisplayVersion");
    const auto revision = RegistryDword(registry, kKey, u"UBR");
    int buildNumber = 0;
    // Characters other than digits are skipped, and an empty build stays 0. Once the number
    // reaches 1000000 further digits are ignored, so it cannot exceed 9999999 and the int cannot
    // overflow on odd registry text.
    for (const char c : build)
        buildNumber =
            (c >= '0' && c <= '9' && buildNumber < 1000000) ? buildNumber * 10 + (c - '0') : buildNumber;
    // Position 8 is just after "Windows ", so "Windows 10 Pro" becomes "Windows 11 Pro". The
    // prefix test ensures those two characters exist and leaves other product names alone.
    if (buildNumber >= 22000 && product.starts_with("Windows 10")) product.replace(8, 2, "11");
    std::string text = product;
    if (release && !release->empty()) text += " " + win::Utf16ToUtf8(*release);
    if (!build.empty()) {
        text += " (build " + build;
        if (revision) text += "." + std::to_string(*revision);
        text += ")";
    }
    return text;
}

// "other" means a technology was reported but is not listed here; when a display has no known
// active path, BuildDiagnosticReport sends null instead of calling this.
std::string ConnectionName(uint32_t outputTechnology) {
    switch (outputTechnology) {
    case win::kOutputTechnologyHd15:
        return "vga";
    case win::kOutputTechnologyDvi:
        return "dvi";
    case win::kOutputTechnologyHdmi:
        return "hdmi";
    case win::kOutputTechnologyDisplayPortExternal:
        return "displayPort";
    case win::kOutputTechnologyDisplayPortEmbedded:
        return "embeddedDisplayPort";
    case win::kOutputTechnologyInternal:
        return "internal";
    default:
        return "other";
    }
}

EncodableValue BuildDiagnosticReport(win::WindowsApi& windows, const EncodableValue& arguments) {
    // Gives null when the arguments are not a map, so the code below treats that case like a
    // missing argument.
    const auto argument = [&arguments](const char* name) -> const EncodableValue* {
        return arguments.is<EncodableMap>() ? arguments.find(name) : nullptr;
    };

    EncodableMap report;
    const EncodableValue* appVersion = argument(key::kAppVersion);
    report[EncodableValue(key::kAppVersion)] =
        appVersion && appVersion->is<std::string>() ? *appVersion : EncodableValue();
    report[EncodableValue(key::kWindowsVersion)] = EncodableValue(WindowsVersionText(windows));

    std::vector<DisplayRecord> records = EnumerateDisplays(windows);
    // Must run before the loop: it fills each record's identity, which ToDisplayMap copies and the
    // notes lookup uses as its key. It returns one entry per record in the same order, so index i
    // serves both lists.
    const std::vector<DisplayEdid> edids = AttachIdentities(windows, records);
    const auto technologies = OutputTechnologies(windows.displayConfig());
    const EncodableValue* notes = argument(key::kDisplayNotes);
    const bool hasNotes = notes && notes->is<EncodableMap>();
    EncodableList displays;
    for (std::size_t i = 0; i < records.size(); ++i) {
        EncodableMap display = ToDisplayMap(records[i]).get<EncodableMap>();
        display[EncodableValue(key::kMonitorDevicePath)] =
            EncodableValue(win::Utf16ToUtf8(edids[i].monitorDevicePath));
        const auto technology = technologies.find(records[i].deviceName);
        display[EncodableValue(key::kConnection)] = technology == technologies.end()
                                                        ? EncodableValue()
                                                        : EncodableValue(ConnectionName(technology->second));
        display[EncodableValue(key::kEdid)] =
            edids[i].edid.empty() ? EncodableValue() : EdidMap(edids[i].edid);
        // Notes are found by monitor identity. A display without a note gets no notes key, whereas
        // a missing connection or EDID is sent as null.
        if (hasNotes)
            if (const EncodableValue* note = notes->find(records[i].identity))
                display[EncodableValue(key::kNotes)] = *note;
        displays.push_back(EncodableValue(std::move(display)));
    }
    report[EncodableValue(key::kDisplays)] = EncodableValue(std::move(displays));

    EncodableList lines;
    if (const EncodableValue* given = argument(key::kLogLines))
        if (const auto* list = given->getIf<EncodableList>()) {
            // With 250 lines given, first is 50 and entries 50 to 249 are looked at. Entries that
            // are not strings are dropped but still count towards the limit, so fewer than 200 may
            // come out.
            const std::size_t first = list->size() > kMaxLogLines ? list->size() - kMaxLogLines : 0;
            for (std::size_t i = first; i < list->size(); ++i)
                if (const auto* line = (*list)[i].getIf<std::string>())
                    lines.push_back(EncodableValue(line->substr(0, kMaxLogLineLength)));
        }
    report[EncodableValue(key::kLogLines)] = EncodableValue(std::move(lines));
    // Redaction comes last and covers the whole map, so any string value added above passes
    // through it without further code.
    return RedactorFor(windows).apply(EncodableValue(std::move(report)));
}

} // namespace qelmor::plugins::panel_bridge
