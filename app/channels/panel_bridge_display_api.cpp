/*
 * Carries display queries, Windows rotation and DDC/CI reads and writes over one method channel.
 * The general VCP methods build the argument map, and the rotation and dual-screen methods go
 * through them with a fixed code and the companion's vendor and product id. Reads come in two
 * levels: getDdcCiVcpFeatureInfo returns the reply map as it is, and getDdcCiVcpFeature checks
 * that map and takes the current value out of it. The client is the only state, so no call depends
 * on an earlier one.
 */
#include "app/channels/panel_bridge_display_api.h"

namespace qelmor::app {

namespace method = contracts::panel_bridge_display::method;
namespace key = contracts::panel_bridge_display::key;

QCoro::Task<std::vector<ReplyMap>> PanelBridgeDisplayApi::getDisplayInfo() {
    const std::string name = method::kGetWindowsDisplayInfo;
    co_return ReplyMapListOf(name, co_await client_.invoke(name));
}

// Converts the maps of getDisplayInfo one by one, in their order. If fromPluginMap throws for one
// map, the whole call fails; no shortened list is returned.
QCoro::Task<std::vector<DisplayInfo>> PanelBridgeDisplayApi::getDisplays() {
    const std::vector<ReplyMap> maps = co_await getDisplayInfo();
    std::vector<DisplayInfo> displays;
    displays.reserve(maps.size());
    for (const ReplyMap& map : maps)
        displays.push_back(DisplayInfo::fromPluginMap(map));
    co_return displays;
}

QCoro::Task<bool> PanelBridgeDisplayApi::setDisplayRotation(int64_t displayId, int64_t rotation) {
    const std::string name = method::kSetWindowsDisplayRotation;
    EncodableMap arguments{{EncodableValue(key::kDisplayId), ChannelInteger(displayId)},
                           {EncodableValue(key::kRotation), ChannelInteger(rotation)}};
    co_return ReplyBoolOrFalse(name, co_await client_.invoke(name, std::move(arguments)));
}

// Asks by display id alone, without the companion's vendor and product id, and through its own
// channel method. getDdcCiScreenRotationMode reads the same VCP code but goes through the general
// feature request.
QCoro::Task<std::optional<ReplyMap>> PanelBridgeDisplayApi::getDdcCiRotationInfo(int64_t displayId) {
    const std::string name = method::kGetDdcCiRotation;
    EncodableMap arguments{{EncodableValue(key::kDisplayId), ChannelInteger(displayId)},
                           {EncodableValue(key::kVcpCode), ChannelInteger(kScreenRotationVcpCode)}};
    co_return OptionalReplyMapOf(name, co_await client_.invoke(name, std::move(arguments)));
}

QCoro::Task<std::optional<ReplyMap>>
PanelBridgeDisplayApi::getDdcCiVcpFeatureInfo(int64_t vcpCode, std::optional<int64_t> displayId,
                                              std::optional<int64_t> vendorId,
                                              std::optional<int64_t> productId, bool exactTarget) {
    const std::string name = method::kGetDdcCiVcpFeature;
    EncodableMap arguments;
    PutIfGiven(arguments, key::kDisplayId, displayId);
    PutIfGiven(arguments, key::kVendorId, vendorId);
    PutIfGiven(arguments, key::kProductId, productId);
    // The flag travels as the integer 1 and is left out when false, so the plug-in never receives
    // a 0 for it.
    if (exactTarget) arguments[EncodableValue(key::kExactTarget)] = ChannelInteger(1);
    arguments[EncodableValue(key::kVcpCode)] = ChannelInteger(vcpCode);
    co_return OptionalReplyMapOf(name, co_await client_.invoke(name, std::move(arguments)));
}

QCoro::Task<std::optional<int64_t>>
PanelBridgeDisplayApi::getDdcCiVcpFeature(int64_t vcpCode, std::optional<int64_t> displayId) {
    // The model identity is sent in both cases. The request becomes exact only when a displayId is
    // given; without one there is no single monitor to insist on.
    const std::optional<ReplyMap> reply = co_await getDdcCiVcpFeatureInfo(
        vcpCode, displayId, kCompanionVendorId, kCompanionProductId, displayId.has_value());
    if (!reply) co_return std::nullopt;
    // Named by displayId, the request is exact: the plug-in answers for that
    // monitor (or its clone group) or not at all; any other monitor's answer
    // is not the value asked for.
    if (displayId) {
        const auto answered = reply->find(key::kDisplayId);
        // A missing id and one that is not an integer fail as well: asInteger then gives nullopt,
        // which never equals a displayId that is set. Asked for display 3, a reply from display 5
        // or one without an id throws.
        if (answered == reply->end() || answered->second.asInteger() != displayId)
            throw ChannelError(contracts::panel_bridge_display::error::kDisplayNotFound,
                               contracts::panel_bridge_display::error::kDisplayNotFoundMessage);
    }
    // A missing entry and a value that is not an integer both become nullopt here and throw below.
    // The caller therefore gets nullopt only for a null reply, never for a damaged one.
    const auto found = reply->find(key::kCurrentValue);
    const std::optional<int64_t> current = found == reply->end() ? std::nullopt : found->second.asInteger();
    if (!current) ThrowMalformedReply(method::kGetDdcCiVcpFeature, "reply has no integer currentValue");
    co_return current;
}

QCoro::Task<std::optional<int64_t>>
PanelBridgeDisplayApi::getDdcCiScreenRotationMode(std::optional<int64_t> displayId) {
    co_return co_await getDdcCiVcpFeature(kScreenRotationVcpCode, displayId);
}

QCoro::Task<std::optional<int64_t>>
PanelBridgeDisplayApi::getDdcCiDualScreenMode(std::optional<int64_t> displayId) {
    co_return co_await getDdcCiVcpFeature(kDualScreenModeVcpCode, displayId);
}

// Addresses the monitor with the same optional keys as getDdcCiVcpFeatureInfo, so a read and a
// write with equal arguments name the same target. The reply is only a bool: unlike
// getDdcCiVcpFeature, nothing here checks which monitor answered.
QCoro::Task<bool> PanelBridgeDisplayApi::setDdcCiVcpFeature(int64_t vcpCode, int64_t value,
                                                            std::optional<int64_t> displayId,
                                                            std::optional<int64_t> vendorId,
                                                            std::optional<int64_t> productId,
                                                            bool exactTarget) {
    const std::string name = method::kSetDdcCiVcpFeature;
    EncodableMap arguments;
    PutIfGiven(arguments, key::kDisplayId, displayId);
    PutIfGiven(arguments, key::kVendorId, vendorId);
    PutIfGiven(arguments, key::kProductId, productId);
    if (exactTarget) arguments[EncodableValue(key::kExactTarget)] = ChannelInteger(1);
    arguments[EncodableValue(key::kVcpCode)] = ChannelInteger(vcpCode);
    arguments[EncodableValue(key::kValue)] = ChannelInteger(value);
    co_return ReplyBoolOrFalse(name, co_await client_.invoke(name, std::move(arguments)));
}

// Follows the addressing of getDdcCiVcpFeature: always the companion's identity, and an exact
// target only when a displayId is given. The mode is passed on without a range check.
QCoro::Task<bool> PanelBridgeDisplayApi::setDdcCiScreenRotationMode(int64_t mode,
                                                                    std::optional<int64_t> displayId) {
    co_return co_await setDdcCiVcpFeature(kScreenRotationVcpCode, mode, displayId, kCompanionVendorId,
                                          kCompanionProductId, displayId.has_value());
}

// Differs from setDdcCiScreenRotationMode only in the VCP code; both must keep the same addressing
// as the getters, or a value could be written to one monitor and read from another.
QCoro::Task<bool> PanelBridgeDisplayApi::setDdcCiDualScreenMode(int64_t mode,
                                                                std::optional<int64_t> displayId) {
    co_return co_await setDdcCiVcpFeature(kDualScreenModeVcpCode, mode, displayId, kCompanionVendorId,
                                          kCompanionProductId, displayId.has_value());
}

} // namespace qelmor::app
