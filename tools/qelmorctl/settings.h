#pragma once

#include "contracts/osd_settings.h"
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

// A named setting: a row of the OSD settings table (contracts/osd_settings.h)
// with a VCP code. Values are integers for numeric settings, names ("on",
// "warm", "180") for the others.
struct Setting {
    const contracts::osd_settings::OsdSetting& row;
    std::string_view name;
    int64_t vcpCode = 0;
    bool numeric = false;         // takes +N / -N
    bool companionOnly = false;   // addresses the companion monitor unless told otherwise
    bool needsUserPreset = false; // a gain: the user colour preset is selected first
    std::string_view values;      // what it takes, for messages
    bool scaledToMaximum = false; // toDevice needs the monitor's maximum

    engine::EncodableValue fromDevice(int64_t current, int64_t maximum) const;
    std::optional<engine::EncodableValue> parse(const std::string& text) const;
    // `maximum`: what the monitor reports for the code (0: none); the
    // continuous settings are scaled to it, as their readings are.
    DeviceValue toDevice(const engine::EncodableValue& value, int64_t maximum) const;
};

const Setting* FindSetting(std::string_view name);
// "brightness, contrast, …".
std::string SettingNames();
// A setting's value in text output; "unknown" for a reading with no name.
std::string ValueText(const engine::EncodableValue& value);

} // namespace qelmor::ctl
