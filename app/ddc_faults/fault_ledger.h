#pragma once

// What the app has learned about DDC/CI controls that a monitor does not
// take: failed reads and writes counted per monitor and VCP code, and the
// codes retired after repeated failures, which the app then stops sending
// until the user asks to try again. Qt-free; the caller stores encode()'s
// text and supplies the time (the scheduler's clock).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelmor::app::ddc_faults {

using Milliseconds = std::chrono::milliseconds;

// When a control is given up, in one place.
namespace thresholds {
// A failed write reaches the ledger only after the write queue has tried it
// three times (VESA DDC/CI 1.1 leaves retrying to the host), so three failed
// writes in a row are nine refused transactions over at least two episodes:
// no longer a noisy bus.
inline constexpr int kFailedWritesToRetire = 3;
// Reads are not retried (a refresh reads each code once, and the next refresh
// asks again), so three failed reads in a row are three separate refreshes,
// usually at separate openings of the page or starts of the app. A code the
// monitor lacks fails every one of them; a glitch on the bus rarely hits the
// same code three refreshes running.
inline constexpr int kFailedReadsToRetire = 3;
// Failures of one code closer together than this are one episode and count
// once: a monitor that shows its own menu, switches input or wakes from
// standby refuses DDC/CI for a few seconds, and a slider moved just then
// must not retire a working control.
inline constexpr Milliseconds kFailureEpisode{5000};
// The longest error text kept per code (for the diagnostic view; the log
// has the rest).
inline constexpr std::size_t kErrorTextLimit = 200;
// The most (monitor, code) entries kept, so a damaged or hostile store
// cannot grow the ledger without bound; past it new entries are not
// recorded. A monitor has at most 256 codes: room for 16 monitors that
// refuse every one.
inline constexpr std::size_t kEntryLimit = 4096;
} // namespace thresholds

enum class VcpAccess { read, write };

// Why a DDC/CI transaction did not complete.
enum class FailureCause {
    refused,     // the monitor was addressed and refused or did not answer: counts
    trafficHeld, // the app held the traffic (displays off, the system asleep): never counts
    monitorGone, // the monitor was no longer there (unplugged, switched off): never counts
};

// One monitor's record of one code.
struct CodeFaults {
    // Consecutive failures, one per episode.
    int failedReads = 0;
    int failedWrites = 0;
    bool retired = false;
    std::string lastError;
    // When the latest counted failure of each kind happened, on this run's
    // clock (not stored: after a restart the next failure counts).
    std::optional<Milliseconds> lastCountedRead;
    std::optional<Milliseconds> lastCountedWrite;

    bool operator==(const CodeFaults&) const = default;
};

class FaultLedger {
public:
    using Key = std::pair<std::string, uint8_t>; // (monitor identity, VCP code)

    // A failed transaction. True when it retired the code just now.
    bool recordFailure(const std::string& monitor, uint8_t code, VcpAccess access, FailureCause cause,
                       Milliseconds now, std::string_view error = {});
    // A transaction the monitor took: that kind's run of failures ends.
    void recordSuccess(const std::string& monitor, uint8_t code, VcpAccess access);

    bool retired(const std::string& monitor, uint8_t code) const;
    // The monitor's retired codes, in ascending order.
    std::vector<uint8_t> retiredCodes(const std::string& monitor) const;
    // The user asked to try again: the code is sent again and its counts
    // start over. False when it was not retired.
    bool retry(const std::string& monitor, uint8_t code);
    // nullptr when nothing is known about the code.
    const CodeFaults* faults(const std::string& monitor, uint8_t code) const;
    const std::map<Key, CodeFaults>& entries() const { return entries_; }

    // Plain ASCII text (every byte of an identity outside printable ASCII is
    // escaped), one line per entry that holds a count or a retirement.
    std::string encode() const;
    // Reads what encode() wrote. Never fails: a line that does not read is
    // left out, counts are kept within their thresholds, a text of another
    // format gives an empty ledger; `damaged` says whether anything was left
    // out.
    static FaultLedger decode(std::string_view text, bool* damaged = nullptr);

    bool operator==(const FaultLedger& other) const;

private:
    CodeFaults* entry(const std::string& monitor, uint8_t code);
    std::map<Key, CodeFaults> entries_;
};

// Percent-escapes '%' and every byte outside printable ASCII (and the space),
// so identities of any bytes fit one field of a line of plain text.
std::string EscapeField(std::string_view text);
// The reverse; nullopt for a malformed escape.
std::optional<std::string> UnescapeField(std::string_view text);

} // namespace qelmor::app::ddc_faults
