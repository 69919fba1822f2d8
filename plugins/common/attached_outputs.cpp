/*
 * Walks the adapter indexes and keeps the outputs that carry desktop and report a mode, each
 * stamped with an id hashed from its device name. The lookup by id repeats the whole walk, so it
 * costs a full enumeration.
 */
#include "plugins/common/attached_outputs.h"

#include "plugins/common/display_id.h"

namespace qelmor::plugins {

namespace win = platform::windows;

std::vector<AttachedOutput> ListAttachedOutputs(win::DisplayConfigApi& displayConfig) {
    std::vector<AttachedOutput> outputs;
    for (uint32_t index = 0;; ++index) {
        AttachedOutput output;
        if (!displayConfig.EnumDisplayDevicesW(nullptr, index, &output.adapter, 0)) break;
        if ((output.adapter.StateFlags & win::kDisplayDeviceAttachedToDesktop) == 0) continue;
        if (!displayConfig.EnumDisplaySettingsExW(output.adapter.DeviceName.c_str(),
                                                  win::kEnumCurrentSettings, &output.currentMode, 0))
            continue;
        output.displayId = ComputeDisplayId(output.adapter.DeviceName);
        outputs.push_back(std::move(output));
    }
    return outputs;
}

std::optional<AttachedOutput> FindAttachedOutput(win::DisplayConfigApi& displayConfig, int64_t displayId) {
    // The temporary list lives until the loop ends, so moving the match out of it is fine and the
    // caller gets an independent value.
    for (AttachedOutput& output : ListAttachedOutputs(displayConfig))
        if (output.displayId == displayId) return std::move(output);
    return std::nullopt;
}

} // namespace qelmor::plugins
