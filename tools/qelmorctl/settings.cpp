#include "tools/qelmorctl/settings.h"

#include "contracts/osd_settings.h"
#include "tools/qelmorctl/verbs.h"

#include <array>

namespace qelmor::ctl {

namespace {

using engine::EncodableValue;
namespace osd = contracts::osd_settings;

constexpr int64_t Vcp(osd::OsdCommand command) {
    return *osd::VcpCodeForOsdCommand(command);
}

std::optional<EncodableValue> ParseNumber(const std::string& text) {
    const auto value = ParseInteger(text);
    if (!value) return std::nullopt;
    return EncodableValue(*value);
}

int64_t NumberOf(const EncodableValue& value) {
    return value.asInteger().value_or(0);
}

// Brightness, contrast, volume.
EncodableValue PercentFromDevice(int64_t current, int64_t maximum) {
    return EncodableValue(osd::ScaleDdcCiValueToPercent(current, maximum));
}
DeviceValue PercentToDevice(const EncodableValue& value, int64_t maximum) {
    const int64_t percent = osd::PercentToDevice(NumberOf(value));
    return {EncodableValue(percent),
            osd::NormalizeDdcCiWriteValue(osd::OsdCommand::brightness, percent, maximum)};
}

EncodableValue SharpnessFromDevice(int64_t current, int64_t maximum) {
    return EncodableValue(osd::SharpnessFromDdcCi(current, maximum));
}
DeviceValue SharpnessToDevice(const EncodableValue& value, int64_t maximum) {
    const int64_t sharpness = osd::SharpnessToDevice(NumberOf(value));
    return {EncodableValue(sharpness),
            osd::NormalizeDdcCiWriteValue(osd::OsdCommand::sharpness, sharpness, maximum)};
}

// Red, green and blue travel as 0 … 255 in the OSD protocol and as percent
// over DDC/CI; the command only picks the VCP code, the mapping is the same.
DeviceValue GainToDevice(const EncodableValue& value, int64_t maximum) {
    const double level = osd::Clamp(static_cast<double>(NumberOf(value)), 0.0, 100.0);
    const int64_t osdValue = osd::UiColorToDevice(level);
    return {EncodableValue(static_cast<int64_t>(level)),
            osd::NormalizeDdcCiWriteValue(osd::OsdCommand::redGain, osdValue, maximum)};
}

EncodableValue MuteFromDevice(int64_t current, int64_t) {
    return EncodableValue(osd::MutedFromDdcCi(current) ? "on" : "off");
}
std::optional<EncodableValue> ParseMute(const std::string& text) {
    if (text == "on" || text == "1" || text == "true") return EncodableValue("on");
    if (text == "off" || text == "0" || text == "false") return EncodableValue("off");
    return std::nullopt;
}
DeviceValue MuteToDevice(const EncodableValue& value, int64_t) {
    const bool muted = value == EncodableValue("on");
    return {value, osd::MuteToDevice(muted)};
}

constexpr std::array<std::pair<const char*, osd::ColorMode>, 4> kColorModes{{
    {"srgb", osd::ColorMode::srgb},
    {"warm", osd::ColorMode::warm},
    {"cool", osd::ColorMode::cool},
    {"custom", osd::ColorMode::custom},
}};
EncodableValue PresetFromDevice(int64_t current, int64_t) {
    const osd::ColorMode mode = osd::DdcCiColorPresetToColorMode(current);
    for (const auto& [name, member] : kColorModes)
        if (member == mode) return EncodableValue(name);
    return EncodableValue();
}
std::optional<EncodableValue> ParsePreset(const std::string& text) {
    for (const auto& [name, member] : kColorModes)
        if (text == name) return EncodableValue(name);
    return std::nullopt;
}
DeviceValue PresetToDevice(const EncodableValue& value, int64_t) {
    for (const auto& [name, member] : kColorModes)
        if (value == EncodableValue(name))
            return {value, osd::NormalizeDdcCiWriteValue(osd::OsdCommand::colorMode,
                                                         osd::ColorModeToDevice(member), 0)};
    return {value, osd::kUserColorPreset};
}

constexpr std::array<std::pair<const char*, osd::DualScreenMode>, 3> kDualScreenModes{{
    {"mirror", osd::DualScreenMode::mirror},
    {"cascade", osd::DualScreenMode::cascade},
    {"extend", osd::DualScreenMode::extend},
}};
EncodableValue DualModeFromDevice(int64_t current, int64_t) {
    const auto mode = osd::DualScreenModeFromDevice(current);
    for (const auto& [name, member] : kDualScreenModes)
        if (mode == member) return EncodableValue(name);
    return EncodableValue();
}
std::optional<EncodableValue> ParseDualMode(const std::string& text) {
    for (const auto& [name, member] : kDualScreenModes)
        if (text == name) return EncodableValue(name);
    return std::nullopt;
}
DeviceValue DualModeToDevice(const EncodableValue& value, int64_t) {
    for (const auto& [name, member] : kDualScreenModes)
        if (value == EncodableValue(name)) return {value, osd::DualScreenModeToDevice(member)};
    return {value, 0};
}

constexpr std::array<std::pair<const char*, osd::ScreenRotation>, 3> kScreenRotations{{
    {"auto", osd::ScreenRotation::automatic},
    {"180", osd::ScreenRotation::rotate180},
    {"off", osd::ScreenRotation::off},
}};
EncodableValue TopRotationFromDevice(int64_t current, int64_t) {
    const auto rotation = osd::ScreenRotationFromDevice(current);
    for (const auto& [name, member] : kScreenRotations)
        if (rotation == member) return EncodableValue(name);
    return EncodableValue();
}
std::optional<EncodableValue> ParseTopRotation(const std::string& text) {
    for (const auto& [name, member] : kScreenRotations)
        if (text == name) return EncodableValue(name);
    return std::nullopt;
}
DeviceValue TopRotationToDevice(const EncodableValue& value, int64_t) {
    for (const auto& [name, member] : kScreenRotations)
        if (value == EncodableValue(name)) return {value, osd::ScreenRotationToDevice(member)};
    return {value, 0};
}

const std::array<Setting, 11> kSettings{{
    {"brightness", Vcp(osd::OsdCommand::brightness), true, false, false, "0-100", PercentFromDevice,
     ParseNumber, PercentToDevice, true},
    {"contrast", Vcp(osd::OsdCommand::contrast), true, false, false, "0-100", PercentFromDevice, ParseNumber,
     PercentToDevice, true},
    {"sharpness", Vcp(osd::OsdCommand::sharpness), true, false, false, "0-4", SharpnessFromDevice,
     ParseNumber, SharpnessToDevice, true},
    {"volume", Vcp(osd::OsdCommand::volume), true, false, false, "0-100", PercentFromDevice, ParseNumber,
     PercentToDevice, true},
    {"mute", Vcp(osd::OsdCommand::mute), false, false, false, "on|off", MuteFromDevice, ParseMute,
     MuteToDevice},
    {"preset", Vcp(osd::OsdCommand::colorMode), false, false, false, "srgb|warm|cool|custom",
     PresetFromDevice, ParsePreset, PresetToDevice},
    {"red", Vcp(osd::OsdCommand::redGain), true, false, true, "0-100", PercentFromDevice, ParseNumber,
     GainToDevice, true},
    {"green", Vcp(osd::OsdCommand::greenGain), true, false, true, "0-100", PercentFromDevice, ParseNumber,
     GainToDevice, true},
    {"blue", Vcp(osd::OsdCommand::blueGain), true, false, true, "0-100", PercentFromDevice, ParseNumber,
     GainToDevice, true},
    {"dual-mode", osd::kDualScreenModeVcpCode, false, true, false, "mirror|cascade|extend",
     DualModeFromDevice, ParseDualMode, DualModeToDevice},
    {"top-rotation", osd::kScreenRotationVcpCode, false, true, false, "auto|180|off", TopRotationFromDevice,
     ParseTopRotation, TopRotationToDevice},
}};

} // namespace

const Setting* FindSetting(std::string_view name) {
    for (const Setting& setting : kSettings)
        if (setting.name == name) return &setting;
    return nullptr;
}

std::string SettingNames() {
    std::string names;
    for (const Setting& setting : kSettings)
        names += (names.empty() ? "" : ", ") + std::string(setting.name);
    return names;
}

std::string ValueText(const EncodableValue& value) {
    if (const auto* text = value.getIf<std::string>()) return *text;
    if (const auto number = value.asInteger()) return std::to_string(*number);
    return "unknown";
}

} // namespace qelmor::ctl
