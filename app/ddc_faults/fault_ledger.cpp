/*
 * Counts how often a monitor refuses a VCP code and decides when the code is given up.
 * recordFailure and recordSuccess feed one ordered map, the queries answer from it, and retry
 * drops an entry so that its counts start at zero. encode turns the map into lines of text, and
 * decode rebuilds it from them field by field. Time comes from the caller; storing the text and
 * holding back retired codes are the caller's work too.
 */
#include "app/ddc_faults/fault_ledger.h"

#include <algorithm>
#include <charconv>

namespace qelmor::app::ddc_faults {

namespace {

// The first line of the stored text; another first line is another format.
constexpr std::string_view kFormatLine = "ddc-faults 1";
constexpr char kFieldSeparator = ' ';

// Empty parts are kept, so the result has at least one element and decode may call front()
// unchecked. An entry without error text ends in the separator and still splits into six fields.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

template <typename Number> std::optional<Number> ParseNumber(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that is no digit; the end check rejects "3x" instead
    // of reading it as 3.
    if (problem != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string Truncated(std::string_view error) {
    return std::string(error.substr(0, thresholds::kErrorTextLimit));
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

std::string EscapeField(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // char may be signed: byte 0xC3 would then be negative and index kHexDigits out of range.
        // As unsigned it becomes %C3.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '%') {
            escaped.push_back('%');
            escaped.push_back(kHexDigits[byte >> 4]);
            escaped.push_back(kHexDigits[byte & 0xF]);
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::optional<std::string> UnescapeField(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain.push_back(text[i]);
            continue;
        }
        // Two digits must follow the '%': in "a%4" i is 1, and 1 + 2 reaches the size 3, so the
        // text is malformed.
        if (i + 2 >= text.size()) return std::nullopt;
        const auto byte = ParseNumber<unsigned>(text.substr(i + 1, 2), 16);
        if (!byte) return std::nullopt;
        plain.push_back(static_cast<char>(*byte));
        i += 2;
    }
    return plain;
}

// The limit applies to new keys only, so a full ledger goes on counting for the codes it already
// holds. Map nodes do not move: the pointer is valid until that entry is erased.
CodeFaults* FaultLedger::entry(const std::string& monitor, uint8_t code) {
    const Key key{monitor, code};
    if (auto it = entries_.find(key); it != entries_.end()) return &it->second;
    if (entries_.size() >= thresholds::kEntryLimit) return nullptr;
    return &entries_[key];
}

// Returns true only for the failure that brings a count to its limit; later failures of a retired
// code just refresh lastError. Say reads are refused at 0, 3000, 6000 and 11000 ms. The one at
// 3000 is less than 5000 after the counted one at 0 and is skipped; the others count 1, 2 and 3,
// and the code retires at 11000.
bool FaultLedger::recordFailure(const std::string& monitor, uint8_t code, VcpAccess access,
                                FailureCause cause, Milliseconds now, std::string_view error) {
    if (cause != FailureCause::refused) return false;
    CodeFaults* faults = entry(monitor, code);
    if (!faults) return false;
    if (!error.empty()) faults->lastError = Truncated(error);
    if (faults->retired) return false;
    const bool isRead = access == VcpAccess::read;
    auto& lastCounted = isRead ? faults->lastCountedRead : faults->lastCountedWrite;
    if (lastCounted && now - *lastCounted < thresholds::kFailureEpisode) return false;
    // Moved only by a counted failure. If skipped ones moved it too, a steady stream of refusals
    // would push the window ahead and never count again.
    lastCounted = now;
    int& count = isRead ? faults->failedReads : faults->failedWrites;
    const int limit = isRead ? thresholds::kFailedReadsToRetire : thresholds::kFailedWritesToRetire;
    count = std::min(count + 1, limit);
    if (count < limit) return false;
    faults->retired = true;
    return true;
}

// Clears one kind only: a read that works leaves failedWrites as it was. The time goes with the
// count, so the next failure counts at once. A retired code stays retired even with both counts at
// 0, until retry.
void FaultLedger::recordSuccess(const std::string& monitor, uint8_t code, VcpAccess access) {
    const auto it = entries_.find({monitor, code});
    if (it == entries_.end()) return;
    auto& faults = it->second;
    if (access == VcpAccess::read) {
        faults.failedReads = 0;
        faults.lastCountedRead.reset();
    } else {
        faults.failedWrites = 0;
        faults.lastCountedWrite.reset();
    }
    if (!faults.retired && faults.failedReads == 0 && faults.failedWrites == 0) entries_.erase(it);
}

bool FaultLedger::retired(const std::string& monitor, uint8_t code) const {
    const auto* faults = this->faults(monitor, code);
    return faults && faults->retired;
}

std::vector<uint8_t> FaultLedger::retiredCodes(const std::string& monitor) const {
    std::vector<uint8_t> codes;
    // Keys sort by monitor, then code, so this monitor's entries start at {monitor, 0} and follow
    // one another up to the next identity.
    for (auto it = entries_.lower_bound({monitor, 0}); it != entries_.end() && it->first.first == monitor;
         ++it)
        if (it->second.retired) codes.push_back(it->first.second);
    return codes;
}

bool FaultLedger::retry(const std::string& monitor, uint8_t code) {
    const auto it = entries_.find({monitor, code});
    if (it == entries_.end() || !it->second.retired) return false;
    entries_.erase(it);
    return true;
}

const CodeFaults* FaultLedger::faults(const std::string& monitor, uint8_t code) const {
    const auto it = entries_.find({monitor, code});
    return it == entries_.end() ? nullptr : &it->second;
}

// One line per entry: identity, code (two hex digits), failed reads, failed
// writes, retired (0 or 1), last error; fields separated by a space, the
// identity and the error escaped.
std::string FaultLedger::encode() const {
    std::string text(kFormatLine);
    text.push_back('\n');
    for (const auto& [key, faults] : entries_) {
        if (!faults.retired && faults.failedReads == 0 && faults.failedWrites == 0) continue;
        text += EscapeField(key.first);
        text.push_back(kFieldSeparator);
        text.push_back(kHexDigits[key.second >> 4]);
        text.push_back(kHexDigits[key.second & 0xF]);
        text.push_back(kFieldSeparator);
        text += std::to_string(faults.failedReads);
        text.push_back(kFieldSeparator);
        text += std::to_string(faults.failedWrites);
        text.push_back(kFieldSeparator);
        text.push_back(faults.retired ? '1' : '0');
        text.push_back(kFieldSeparator);
        text += EscapeField(faults.lastError);
        text.push_back('\n');
    }
    return text;
}

FaultLedger FaultLedger::decode(std::string_view text, bool* damaged) {
    FaultLedger ledger;
    bool lost = false;
    const auto lines = Split(text, '\n');
    // An empty text is a store with nothing in it yet, so it is not reported as damage.
    if (lines.front() != kFormatLine) {
        if (damaged) *damaged = !text.empty();
        return ledger;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto line = lines[i];
        if (line.empty()) continue;
        const auto fields = Split(line, kFieldSeparator);
        std::optional<std::string> monitor, error;
        std::optional<unsigned> code;
        std::optional<int> reads, writes;
        if (fields.size() == 6) {
            monitor = UnescapeField(fields[0]);
            code = fields[1].size() == 2 ? ParseNumber<unsigned>(fields[1], 16) : std::nullopt;
            reads = ParseNumber<int>(fields[2]);
            writes = ParseNumber<int>(fields[3]);
            error = UnescapeField(fields[5]);
        }
        const bool retired = fields.size() == 6 && fields[4] == "1";
        // When there are not six fields, monitor is unset and the test ends at its first term,
        // before fields[4] is read. Keep that term first.
        if (!monitor || monitor->empty() || !code || !reads || !writes || !error ||
            (!retired && fields[4] != "0") || ledger.entries_.size() >= thresholds::kEntryLimit) {
            lost = true;
            continue;
        }
        CodeFaults faults;
        faults.failedReads = std::clamp(*reads, 0, thresholds::kFailedReadsToRetire);
        faults.failedWrites = std::clamp(*writes, 0, thresholds::kFailedWritesToRetire);
        // A count at its threshold means retired, whatever the flag says:
        // the text was edited or damaged, and retiring is the safe reading.
        faults.retired = retired || faults.failedReads == thresholds::kFailedReadsToRetire ||
                         faults.failedWrites == thresholds::kFailedWritesToRetire;
        faults.lastError = Truncated(*error);
        // A count of 7 was clamped to 3, which also retires the code, and -1 became 0; either is
        // reported as damage.
        if (faults.failedReads != *reads || faults.failedWrites != *writes) lost = true;
        if (!faults.retired && faults.failedReads == 0 && faults.failedWrites == 0) continue;
        ledger.entries_[{*monitor, static_cast<uint8_t>(*code)}] = std::move(faults);
    }
    if (damaged) *damaged = lost;
    return ledger;
}

// Compares the lastCounted times too, which encode leaves out: a ledger with a failure counted in
// this run does not equal its decoded copy.
bool FaultLedger::operator==(const FaultLedger& other) const {
    return entries_ == other.entries_;
}

} // namespace qelmor::app::ddc_faults
