#pragma once

#include "contracts/monitor_models.h"
#include "engine/encodable_value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::app {

// The one key a monitor's remembered choices and learned data (selection,
// supported codes, faults) are stored under: its identity across ports from
// the display list, so a monitor on another port is still recognised; where
// the list gives none, "display:<displayId>"; a monitor addressed by its
// model alone, "model:<vendorId>/<productId>".
std::string MonitorKey(std::string_view identity, std::optional<int64_t> displayId,
                       std::optional<int64_t> vendorId, std::optional<int64_t> productId);

// A display map that lacks a required key or carries a wrong type.
class DisplayInfoFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One attached display as Windows reports it now. Sizes are desktop pixels,
// already swapped for 90 and 270 degrees.
struct DisplayInfo {
    int64_t displayId = 0;
    std::string displayName;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool isMain = false;
    std::optional<int64_t> vendorId;
    std::optional<int64_t> productId;
    int rotation = 0;
    // The monitor's identity across ports (the display map's "identity");
    // empty from a plug-in that sends none.
    std::string identity;

    using PluginMap = std::map<std::string, engine::EncodableValue>;

    // Throws DisplayInfoFormatError naming the key at fault.
    static DisplayInfo fromPluginMap(const PluginMap& map);
    // Absent, null or the text "<null>" give nothing; anything else must be an integer.
    static std::optional<int64_t> _parseNullableInt(const PluginMap& map, const std::string& key);
    // The map's "identity" text, or empty.
    static std::string IdentityOf(const PluginMap& map);

    // The name to show: the built-in Retina names read "内建显示器" in a Chinese UI.
    std::string getDisplayName(bool chineseUi) const;

    // The key the monitor's remembered choices and data are stored under (MonitorKey).
    std::string rememberedKey() const;

    // The portrait panel: a secondary display that only works at 90 degrees.
    bool isPortraitPanel() const;

    // All fields, ids in hexadecimal: for logs.
    std::string toString() const;

    bool operator==(const DisplayInfo&) const = default;
};

std::string toString(const std::vector<DisplayInfo>& displays);

// The portrait panel's PnP identity, under the names the pages use.
inline constexpr int64_t kPortraitPanelVendorId = contracts::monitor_models::kPortraitPanel.vendorId;
inline constexpr int64_t kPortraitPanelProductId = contracts::monitor_models::kPortraitPanel.productId;

} // namespace qelmor::app
