/*
 * Parses the capabilities string a monitor reports, of the form "(prot(monitor)type(lcd)cmds(01
 * 02)vcp(10 14(05 08))mccs_ver(2.2))", into a Capabilities value. The input is cut to size, split
 * into named segments by matching parentheses, and each known segment is handed to a text,
 * byte-list or vcp reader. Damaged input does not stop the work: what can be read is kept, and the
 * oddities met on the way are described in problems. One Parser serves one string, because its
 * tables of seen codes and values are not reset.
 */
#include "plugins/common/mccs_capabilities.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace qelmor::plugins::mccs {

namespace {

// Enough to tell what was wrong; a string of noise would otherwise note
// every byte.
constexpr std::size_t kMaxProblems = 24;

// Segment names of MCCS 2.x and those monitors commonly add, for a name run
// into text before it ("G274QPF E2cmds(...)"): the longest that ends the
// text is the name.
constexpr std::string_view kKnownSegments[] = {"mccs_ver", "asset_eep", "vcpname", "mpu_ver", "mswhql",
                                               "model",    "prot",      "type",    "cmds",    "vcp"};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Expects a character that IsHex() accepts; anything else would give a meaningless number.
uint8_t HexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return static_cast<uint8_t>(c - 'A' + 10);
}
// Upper case is left out on purpose of the test: names are lowered before they are checked.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string ByteText(uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[value >> 4], kDigits[value & 0xF]};
}

// The index one past the parenthesis that closes the one before `start`,
// or text.size() when the string ends first (a truncated reply).
std::size_t MatchingClose(std::string_view text, std::size_t start, bool& truncated) {
    // The opening parenthesis already passed counts as depth 1. For "(a(b)c)" with start 1, the
    // depth goes to 2 at the inner "(", back to 1, and reaches 0 at index 6, so the result is 7.
    std::size_t depth = 1;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) {
            truncated = false;
            return i + 1;
        }
    }
    truncated = true;
    return text.size();
}

class Parser {
public:
    // Slots start at -1 because 0 is a valid index into result_.vcp.
    explicit Parser(Capabilities& result) : result_(result) { slot_.fill(-1); }

    // Once the list is full, one closing line is added and further notes are dropped, so it stops
    // growing at kMaxProblems + 1 entries.
    void note(std::string problem) {
        if (result_.problems.size() < kMaxProblems)
            result_.problems.push_back(std::move(problem));
        else if (result_.problems.size() == kMaxProblems)
            result_.problems.emplace_back("more problems not listed");
    }

    // Each round of the loop either returns or moves pos forward, except when text without a value
    // stops at ")"; the next round then meets that ")" and returns. Keep this when adding cases,
    // or malformed input could loop for ever.
    void segments(std::string_view text) {
        std::size_t pos = 0;
        const auto skipSpace = [&] {
            while (pos < text.size() && IsSpace(text[pos]))
                ++pos;
        };
        skipSpace();
        // Some strings lack the enclosing pair. They are parsed all the same, and reaching the end
        // of the text is then normal, not a cut-off.
        bool outer = pos < text.size() && text[pos] == '(';
        if (outer)
            ++pos;
        else
            note("no outer parentheses");
        while (true) {
            skipSpace();
            if (pos >= text.size()) {
                if (outer) note("cut off: the outer parenthesis is not closed");
                return;
            }
            // A ")" met here lies outside any segment, so it closes the outer pair or is stray.
            // Parsing ends in both cases, and what follows it is not read.
            if (text[pos] == ')') {
                ++pos;
                skipSpace();
                if (!outer)
                    note("a closing parenthesis without an opening one");
                else if (pos < text.size())
                    note("text after the closing parenthesis");
                return;
            }
            const std::size_t nameStart = pos;
            while (pos < text.size() && text[pos] != '(' && text[pos] != ')')
                ++pos;
            const std::string_view rawName = text.substr(nameStart, pos - nameStart);
            if (pos >= text.size() || text[pos] == ')') {
                if (!Trim(rawName).empty()) note("text without a value: \"" + Printable(rawName) + "\"");
                continue;
            }
            bool truncated = false;
            const std::size_t valueStart = pos + 1;
            pos = MatchingClose(text, valueStart, truncated);
            // MatchingClose() points one past the ")", which must not become part of the value. A
            // truncated value has no ")" to leave out.
            const std::size_t valueEnd = truncated ? pos : pos - 1;
            // Resolving the name can itself add notes and set the model, so it runs before the
            // segment is read.
            const std::string name = resolveName(rawName);
            if (truncated) note("cut off in " + (name.empty() ? std::string("a segment") : name));
            segment(name, text.substr(valueStart, valueEnd - valueStart), truncated);
        }
    }

    void finish() {
        if (!result_.vcpListed) note("no vcp segment");
    }

private:
    // Limits the excerpt to 48 input bytes; with escapes it can grow to four times that.
    static std::string Printable(std::string_view text) { return PrintableCapabilities(text.substr(0, 48)); }

    // The segment's name from the text before its parenthesis, lower case.
    std::string resolveName(std::string_view raw) {
        const std::string_view trimmed = Trim(raw);
        std::string lower(trimmed.size(), '\0');
        std::transform(trimmed.begin(), trimmed.end(), lower.begin(), Lower);
        // The ordinary case ends here. Empty text passes as well and gives an empty name, which
        // segment() then reports.
        if (std::all_of(lower.begin(), lower.end(), IsNameChar)) return lower;
        std::string_view name;
        // For "G274QPF E2cmds" the space fails the check above, the ending "cmds" matches, and
        // "G274QPF E2" is left as the text before it.
        for (std::string_view known : kKnownSegments)
            if (lower.size() > known.size() && lower.ends_with(known) && known.size() > name.size())
                name = known;
        if (name.empty()) {
            // With no known ending, the trailing run of name characters is used: "Foo-bar" gives
            // "bar". The run is empty when the text ends in some other character.
            std::size_t start = lower.size();
            while (start > 0 && IsNameChar(lower[start - 1]))
                --start;
            name = std::string_view(lower).substr(start);
        }
        // Lowering keeps the length, so the size of the name found in the lowered copy also fits
        // the original text, whose case is kept for the model.
        const std::string_view before = Trim(trimmed.substr(0, trimmed.size() - name.size()));
        // "model LCDPB287 cmds(...)": the model's value without its parentheses.
        if (before.size() > 6 && std::string_view(lower).starts_with("model") && IsSpace(before[5]) &&
            !result_.model) {
            // Skips "model" and the blank after it: "model LCDPB287" stores "LCDPB287". A model
            // that is already known is not replaced here, though a later model(...) segment does
            // replace this one.
            result_.model = text(before.substr(6), "model");
            note("model without parentheses");
        } else {
            note("unnamed text before " + (name.empty() ? std::string("a segment") : std::string(name)) +
                 ": \"" + Printable(before) + "\"");
        }
        // The view may point into the local lowered string, so the name is returned as a copy.
        return std::string(name);
    }

    // Segments with other names are skipped without a note. A repeated type, model or mccs_ver
    // replaces the earlier value.
    void segment(const std::string& name, std::string_view value, bool truncated) {
        if (name.empty()) {
            note("a value without a segment name");
        } else if (name == "vcp") {
            result_.vcpListed = true;
            vcpList(value, truncated);
        } else if (name == "cmds") {
            // Drops repeats within the segment while keeping the order in which the monitor listed
            // its commands.
            std::bitset<256> seen;
            for (uint8_t command : byteList(value, truncated, "cmds"))
                if (!seen.test(command)) {
                    seen.set(command);
                    result_.commands.push_back(command);
                }
        } else if (name == "mccs_ver") {
            auto version = text(value, name);
            // A doubtful version is noted but still stored as it was sent.
            if (!PlausibleVersion(version)) note("mccs_ver is no version: \"" + version + "\"");
            result_.mccsVersion = std::move(version);
        } else if (name == "type") {
            result_.type = text(value, name);
        } else if (name == "model") {
            result_.model = text(value, name);
        }
    }

    // Accepts digits, or digits on both sides of one dot: "2" and "2.2" pass, while "2." and
    // "2.2.1" fail.
    static bool PlausibleVersion(std::string_view version) {
        const auto dot = version.find('.');
        const auto digits = [](std::string_view part) {
            return !part.empty() &&
                   std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        return dot == std::string_view::npos
                   ? digits(version)
                   : digits(version.substr(0, dot)) && digits(version.substr(dot + 1));
    }

    std::string text(std::string_view value, std::string_view name) {
        const std::string_view trimmed = Trim(value);
        std::string out;
        bool odd = false;
        // The length limit applies before the bytes are checked, so the note about odd bytes
        // concerns the part that is kept.
        for (char c : trimmed.substr(0, kMaxTextValue)) {
            const auto byte = static_cast<unsigned char>(c);
            odd |= byte < 0x20 || byte > 0x7E;
            out.push_back(byte < 0x20 || byte > 0x7E ? '?' : c);
        }
        if (odd) note(std::string(name) + " holds bytes that are not text");
        if (trimmed.size() > kMaxTextValue)
            note(std::string(name) + " is longer than " + std::to_string(kMaxTextValue) + " bytes");
        return out;
    }

    // The bytes of a list of two-digit hex numbers, spaces optional
    // ("01 02 03" or "010203"), nested groups skipped. A truncated list
    // loses its last number, which may be cut.
    std::vector<uint8_t> byteList(std::string_view list, bool truncated, std::string_view where) {
        std::vector<uint8_t> bytes;
        std::size_t i = 0;
        while (i < list.size()) {
            const char c = list[i];
            if (IsSpace(c)) {
                ++i;
            } else if (c == '(') {
                bool inner = false;
                i = MatchingClose(list, i + 1, inner);
            } else if (IsHex(c)) {
                std::size_t j = i;
                while (j < list.size() && IsHex(list[j]))
                    ++j;
                // A run of digits that touches the cut is dropped whole: "01 02 0" yields 01 and
                // 02. When a space follows the last number, that number is complete and stays.
                if (truncated && j == list.size()) break;
                hexRun(list.substr(i, j - i), where, [&bytes](uint8_t b) { bytes.push_back(b); });
                i = j;
            } else {
                strayByte(c, where);
                ++i;
            }
        }
        return bytes;
    }

    template <typename Add> void hexRun(std::string_view run, std::string_view where, Add add) {
        if (run.size() == 1) {
            // "14(5 8 B)": single digits read as one number each.
            add(HexValue(run[0]));
            return;
        }
        // Pairs are read from the left, so an odd run loses its last digit: "01020" gives 01 and
        // 02, and a note.
        for (std::size_t k = 0; k + 1 < run.size(); k += 2)
            add(static_cast<uint8_t>(HexValue(run[k]) << 4 | HexValue(run[k + 1])));
        if (run.size() % 2 != 0)
            note("an odd digit in " + std::string(where) + ": \"" + Printable(run) + "\"");
    }

    void strayByte(char c, std::string_view where) {
        // One note covers the whole parse, across all lists, so a noisy string does not use up the
        // room for other problems.
        if (strayNoted_) return;
        strayNoted_ = true;
        note("unexpected byte 0x" + ByteText(static_cast<uint8_t>(c)) + " in " + std::string(where));
    }

    void vcpList(std::string_view list, bool truncated) {
        // The code that a following "(" belongs to. In "1012(01 02)" the run records 10 and 12,
        // and the values go to 12, the last one added.
        std::optional<uint8_t> last;
        std::size_t i = 0;
        while (i < list.size()) {
            const char c = list[i];
            if (IsSpace(c)) {
                ++i;
            } else if (IsHex(c)) {
                std::size_t j = i;
                while (j < list.size() && IsHex(list[j]))
                    ++j;
                if (truncated && j == list.size()) {
                    note("the last vcp code is cut off");
                    break;
                }
                hexRun(list.substr(i, j - i), "vcp", [&](uint8_t code) { last = addCode(code); });
                i = j;
            } else if (c == '(') {
                bool inner = false;
                const std::size_t end = MatchingClose(list, i + 1, inner);
                // The closing parenthesis is excluded when there is one; if the group was cut, end
                // is already the end of the list.
                const std::string_view values = list.substr(i + 1, (inner ? end : end - 1) - (i + 1));
                if (!last) {
                    note("a value list with no vcp code before it");
                } else {
                    // Reading the values adds no codes, so result_.vcp does not grow and this
                    // reference stays valid through the loop.
                    auto& feature = result_.vcp[static_cast<std::size_t>(slot_[*last])];
                    for (uint8_t v : byteList(values, inner, "vcp values"))
                        if (!values_[*last].test(v)) {
                            values_[*last].set(v);
                            feature.values.push_back(v);
                        }
                }
                // A value list uses up its code: in "14(05)(06)" the second list has no owner and
                // is noted instead of being merged.
                last.reset();
                i = end;
            } else {
                strayByte(c, "vcp");
                ++i;
            }
        }
    }

    // A repeated code keeps its first position, and values given with the repeat join the same
    // entry. The note appears once per code, however often it recurs.
    uint8_t addCode(uint8_t code) {
        if (slot_[code] < 0) {
            slot_[code] = static_cast<int16_t>(result_.vcp.size());
            result_.vcp.push_back({code, {}});
        } else if (!duplicate_.test(code)) {
            duplicate_.set(code);
            note("vcp code " + ByteText(code) + " is listed twice");
        }
        return code;
    }

    Capabilities& result_;
    // Maps a code to its index in result_.vcp. There are at most 256 distinct codes, so int16_t is
    // wide enough.
    std::array<int16_t, 256> slot_{};
    // One set of seen values for each code, kept for the whole parse so that repeats are also
    // caught across two listings of the same code.
    std::array<std::bitset<256>, 256> values_{};
    std::bitset<256> duplicate_;
    bool strayNoted_ = false;
};

} // namespace

bool Capabilities::lists(uint8_t code) const {
    return std::any_of(vcp.begin(), vcp.end(), [code](const VcpCapability& f) { return f.code == code; });
}

Capabilities ParseCapabilities(std::string_view text) {
    Capabilities result;
    Parser parser(result);
    // Cutting at the first NUL comes before the length check, so padding after the terminator is
    // not reported as excess.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    if (text.size() > kMaxInput) {
        text = text.substr(0, kMaxInput);
        parser.note("longer than " + std::to_string(kMaxInput) + " bytes: the rest is ignored");
    }
    parser.segments(text);
    // Must follow segments(), which sets vcpListed. An empty "vcp()" counts as listed.
    parser.finish();
    return result;
}

std::string PrintableCapabilities(std::string_view text) {
    text = text.substr(0, std::min(text.size(), kMaxInput));
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a literal "\x09" sent by the monitor cannot be mistaken
        // for an escaped tab.
        if (byte >= 0x20 && byte <= 0x7E && byte != '\\')
            out.push_back(c);
        else
            out += "\\x" + ByteText(byte);
    }
    return out;
}

} // namespace qelmor::plugins::mccs
