#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace qelmor::app {

// The OSD values the user last set in QELMOR, per monitor (by identity), so
// that a monitor that comes back from sleep with other values (one that
// loses its settings without power) can be given them again. Values are the
// user's, by the settings table's row name ("brightness"). Kept for the
// monitors used most recently only: a handful is all a desk sees.
class OsdUserValues {
public:
    static constexpr std::size_t kMaxMonitors = 16;
    using Values = std::map<std::string, double>;

    // From the stored text; text that is not what save() writes gives nothing.
    static OsdUserValues fromText(const std::string& text);
    std::string toText() const;

    void remember(const std::string& identity, const std::string& row, double value);
    Values of(const std::string& identity) const;
    bool empty() const { return monitors_.empty(); }

    // The remembered rows whose OSD value differs from what the monitor holds
    // now (`current`, the user values read back), in the settings table's
    // order; rows the monitor did not report are left alone.
    static std::vector<std::pair<std::string, double>> differing(const Values& remembered,
                                                                 const Values& current);

private:
    struct Monitor {
        std::string identity;
        Values values;
    };
    // Most recently used last.
    std::vector<Monitor> monitors_;
};

} // namespace qelmor::app
