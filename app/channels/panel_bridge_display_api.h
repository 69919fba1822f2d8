#pragma once

#include "app/core/channel_replies.h"
#include "app/core/method_channel_client.h"
#include "app/model/display_info.h"
#include "contracts/monitor_models.h"
#include "contracts/panel_bridge_display.h"

#include <qcorotask.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

// App side of channel "panel_bridge/display": the display list, DDC/CI VCP
// features and Windows rotation. Channel errors (ChannelError), the
// not-implemented reply (ChannelNotImplemented) and replies of the wrong shape
// (ChannelError "malformed_reply") reach the caller; none is caught here.
// Optional arguments that are not given are left out of the map, not sent as
// null.
class PanelBridgeDisplayApi {
public:
    static constexpr const char* kChannelName = contracts::panel_bridge_display::kChannel;
    // The companion monitor model, addressed by the rotation and
    // dual-screen operations.
    static constexpr int64_t kCompanionVendorId = contracts::monitor_models::kCompanion.vendorId;
    static constexpr int64_t kCompanionProductId = contracts::monitor_models::kCompanion.productId;
    // VCP codes of the companion monitor's top-screen rotation setting and
    // its dual-screen mode.
    static constexpr int64_t kScreenRotationVcpCode =
        contracts::panel_bridge_display::kDefaultRotationVcpCode;
    static constexpr int64_t kDualScreenModeVcpCode = 0xAB;

    using ReplyMap = app::ReplyMap;

    PanelBridgeDisplayApi(engine::BinaryMessenger& messenger, Scheduler& timers)
        : client_(messenger, kChannelName, timers) {}

    // One map per attached display (see the display map of the plug-in).
    QCoro::Task<std::vector<ReplyMap>> getDisplayInfo();
    // The same list as the app's records: the one read of the attached
    // displays that the display inventory and the touch link share. Maps of
    // the wrong shape (DisplayInfoFormatError) reach the caller.
    QCoro::Task<std::vector<DisplayInfo>> getDisplays();
    QCoro::Task<bool> setDisplayRotation(int64_t displayId, int64_t rotation);

    // The orientation reading (VCP 0xAA) of one display; nullopt when the reply is null.
    QCoro::Task<std::optional<ReplyMap>> getDdcCiRotationInfo(int64_t displayId);
    QCoro::Task<std::optional<ReplyMap>> getDdcCiVcpFeatureInfo(int64_t vcpCode,
                                                                std::optional<int64_t> displayId = {},
                                                                std::optional<int64_t> vendorId = {},
                                                                std::optional<int64_t> productId = {},
                                                                bool exactTarget = false);
    // The companion monitor's current value for a code; nullopt when the reply
    // is null. With a displayId, that companion of several (sent with the
    // model identity); without, the first companion.
    QCoro::Task<std::optional<int64_t>> getDdcCiVcpFeature(int64_t vcpCode,
                                                           std::optional<int64_t> displayId = {});
    QCoro::Task<std::optional<int64_t>> getDdcCiScreenRotationMode(std::optional<int64_t> displayId = {});
    QCoro::Task<std::optional<int64_t>> getDdcCiDualScreenMode(std::optional<int64_t> displayId = {});

    QCoro::Task<bool> setDdcCiVcpFeature(int64_t vcpCode, int64_t value,
                                         std::optional<int64_t> displayId = {},
                                         std::optional<int64_t> vendorId = {},
                                         std::optional<int64_t> productId = {}, bool exactTarget = false);
    QCoro::Task<bool> setDdcCiScreenRotationMode(int64_t mode, std::optional<int64_t> displayId = {});
    QCoro::Task<bool> setDdcCiDualScreenMode(int64_t mode, std::optional<int64_t> displayId = {});

private:
    MethodChannelClient client_;
};

} // namespace qelmor::app
