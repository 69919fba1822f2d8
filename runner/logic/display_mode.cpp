#include "runner/logic/display_mode.h"

#include "contracts/display_mode.h"
#include "platform/windows/display_config_packets.h"
#include "plugins/common/monitor_identity.h"

#include <vector>

namespace qelmor::runner {

namespace win = platform::windows;
namespace error = contracts::display_mode::error;

static_assert(kRotateCloneTargetFlags == (win::kSdcUseSuppliedDisplayConfig | win::kSdcApply |
                                          win::kSdcSaveToDatabase | win::kSdcAllowChanges));

std::optional<std::string> ReadDisplayMode(win::DisplayConfigApi& api) {
    uint32_t pathCount = 0;
    uint32_t modeCount = 0;
    if (api.GetDisplayConfigBufferSizes(win::kQdcDatabaseCurrent, &pathCount, &modeCount) != 0)
        return std::nullopt;
    std::vector<win::DisplayConfigPathInfo> paths(pathCount);
    std::vector<win::DisplayConfigModeInfo> modes(modeCount);
    uint32_t topology = win::kDisplayConfigTopologyInternal;
    if (api.QueryDisplayConfig(win::kQdcDatabaseCurrent, &pathCount, paths.data(), &modeCount, modes.data(),
                               &topology) != 0)
        return std::nullopt;
    if (topology == win::kDisplayConfigTopologyClone) return contracts::display_mode::kMirror;
    if (topology == win::kDisplayConfigTopologyExtend) return contracts::display_mode::kExtend;
    return std::nullopt;
}

bool TargetMatchesIds(win::DisplayConfigApi& api, const win::DisplayConfigPathInfo& path, int64_t vendorId,
                      int64_t productId) {
    win::TargetDeviceName name;
    if (win::GetTargetDeviceName(api, path.targetInfo.adapterId, path.targetInfo.id, &name) != 0)
        return false;
    const auto identity = plugins::IdentityOfDevicePath(name.monitorDevicePath);
    return identity && identity->matches(vendorId, productId);
}

std::optional<std::string> RotateCloneTarget90(win::DisplayConfigApi& api, int64_t vendorId,
                                               int64_t productId) {
    uint32_t pathCount = 0;
    uint32_t modeCount = 0;
    if (const int32_t result =
            api.GetDisplayConfigBufferSizes(win::kQdcOnlyActivePaths, &pathCount, &modeCount))
        return error::kBufferSizesFailed + std::to_string(result);
    std::vector<win::DisplayConfigPathInfo> paths(pathCount);
    std::vector<win::DisplayConfigModeInfo> modes(modeCount);
    if (const int32_t result = api.QueryDisplayConfig(win::kQdcOnlyActivePaths, &pathCount, paths.data(),
                                                      &modeCount, modes.data(), nullptr))
        return error::kQueryFailed + std::to_string(result);
    paths.resize(pathCount);
    modes.resize(modeCount);

    size_t chosen = paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (TargetMatchesIds(api, paths[i], vendorId, productId)) {
            chosen = i;
            break;
        }
    }
    if (chosen == paths.size()) return error::kMonitorNotActive;

    // Two targets showing the same source are what a mirror (clone) group is.
    const win::DisplayConfigPathSourceInfo& source = paths[chosen].sourceInfo;
    bool sharesSource = false;
    for (size_t i = 0; i < paths.size() && !sharesSource; ++i) {
        sharesSource = i != chosen && paths[i].sourceInfo.adapterId == source.adapterId &&
                       paths[i].sourceInfo.id == source.id;
    }
    if (!sharesSource) return error::kMonitorNotCloned;

    if (paths[chosen].targetInfo.rotation == win::kDisplayConfigRotationRotate90) return std::nullopt;
    paths[chosen].targetInfo.rotation = win::kDisplayConfigRotationRotate90;
    if (const int32_t result =
            api.SetDisplayConfig(static_cast<uint32_t>(paths.size()), paths.data(),
                                 static_cast<uint32_t>(modes.size()), modes.data(), kRotateCloneTargetFlags))
        return error::kSetFailed + std::to_string(result);
    return std::nullopt;
}

DisplayModeRoutines displayModeRoutines(win::WindowsApi& api) {
    return {[&api] { return ReadDisplayMode(api.displayConfig()); },
            [&api](int64_t vendorId, int64_t productId) {
                return RotateCloneTarget90(api.displayConfig(), vendorId, productId);
            }};
}

} // namespace qelmor::runner
