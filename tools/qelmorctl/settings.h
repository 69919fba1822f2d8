#pragma once

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelmor::ctl {

// A setting's value as written: in its own units (after the app's clamping)
// and as the VCP value sent.
struct DeviceValue {
    engine::EncodableValue value;
    int64_t vcpValue = 0;
};

// A named setting, with the app's mappings (contracts/osd_settings.h).
// Values are integers for numeric settings, names ("on", "warm", "180") for
// the others.
struct Setting {
    std::string_view name;
    int64_t vcpCode = 0;
    bool numeric = false;         // takes +N / -N
    bool companionOnly = false;   // addresses the companion monitor unless told otherwise
    bool needsUserPreset = false; // a gain: the user colour preset is selected first
    std::string_view values;      // what it takes, for messages
    engine::EncodableValue (*fromDevice)(int64_t current, int64_t maximum) = nullptr;
    std::optional<engine::EncodableValue> (*parse)(const std::string& text) = nullptr;
    // `maximum`: what the monitor reports for the code (0: none); the
    // continuous settings are scaled to it, as their readings are.
    DeviceValue (*toDevice)(const engine::EncodableValue& value, int64_t maximum) = nullptr;
    bool scaledToMaximum = false; // toDevice needs the monitor's maximum
};

const Setting* FindSetting(std::string_view name);
// "brightness, contrast, …".
std::string SettingNames();
// A setting's value in text output; "unknown" for a reading with no name.
std::string ValueText(const engine::EncodableValue& value);

} // namespace qelmor::ctl
