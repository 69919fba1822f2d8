#pragma once

// Conversions between the seam's records and the Win32 structures.

#include "platform/windows/display_config.h"
#include "platform/windows/types.h"
#include "platform/windows/win32/win32_headers.h"

#include <cstring>

namespace qelmor::platform::windows::win32 {

inline RectL ToRect(const RECT& rect) {
    return RectL{rect.left, rect.top, rect.right, rect.bottom};
}
inline RectL ToRect(const RECTL& rect) {
    return RectL{rect.left, rect.top, rect.right, rect.bottom};
}
inline RECTL ToRectl(const RectL& rect) {
    return RECTL{rect.left, rect.top, rect.right, rect.bottom};
}
inline PointL ToPoint(const POINTL& point) {
    return PointL{point.x, point.y};
}
inline POINTL ToPointl(const PointL& point) {
    return POINTL{point.x, point.y};
}
inline Luid ToLuid(const LUID& luid) {
    return Luid{luid.LowPart, luid.HighPart};
}
inline GUID ToWin32Guid(const Guid& guid) {
    GUID result;
    result.Data1 = guid.Data1;
    result.Data2 = guid.Data2;
    result.Data3 = guid.Data3;
    for (std::size_t i = 0; i < 8; ++i)
        result.Data4[i] = guid.Data4[i];
    return result;
}
inline Guid FromWin32Guid(const GUID& guid) {
    Guid result;
    result.Data1 = guid.Data1;
    result.Data2 = guid.Data2;
    result.Data3 = guid.Data3;
    for (std::size_t i = 0; i < 8; ++i)
        result.Data4[i] = guid.Data4[i];
    return result;
}
inline LUID ToWin32Luid(const Luid& luid) {
    LUID result;
    result.LowPart = luid.LowPart;
    result.HighPart = luid.HighPart;
    return result;
}

inline DevMode FromDevMode(const DEVMODEW& mode) {
    DevMode result;
    result.dmDeviceName = FromField(mode.dmDeviceName);
    result.dmSpecVersion = mode.dmSpecVersion;
    result.dmDriverVersion = mode.dmDriverVersion;
    result.dmSize = mode.dmSize;
    result.dmDriverExtra = mode.dmDriverExtra;
    result.dmFields = mode.dmFields;
    result.dmPosition = ToPoint(mode.dmPosition);
    result.dmDisplayOrientation = mode.dmDisplayOrientation;
    result.dmDisplayFixedOutput = mode.dmDisplayFixedOutput;
    result.dmBitsPerPel = mode.dmBitsPerPel;
    result.dmPelsWidth = mode.dmPelsWidth;
    result.dmPelsHeight = mode.dmPelsHeight;
    result.dmDisplayFlags = mode.dmDisplayFlags;
    result.dmDisplayFrequency = mode.dmDisplayFrequency;
    return result;
}

// The record Windows gets always has the full DEVMODEW size and no driver
// data, whatever the caller wrote there: a larger dmSize would make Windows
// read past the structure.
inline DEVMODEW ToDevMode(const DevMode& mode) {
    DEVMODEW result{};
    ToField(result.dmDeviceName, mode.dmDeviceName);
    result.dmSpecVersion = mode.dmSpecVersion;
    result.dmDriverVersion = mode.dmDriverVersion;
    result.dmSize = mode.dmSize < sizeof result ? mode.dmSize : sizeof result;
    result.dmDriverExtra = 0;
    result.dmFields = mode.dmFields;
    result.dmPosition = ToPointl(mode.dmPosition);
    result.dmDisplayOrientation = mode.dmDisplayOrientation;
    result.dmDisplayFixedOutput = mode.dmDisplayFixedOutput;
    result.dmBitsPerPel = mode.dmBitsPerPel;
    result.dmPelsWidth = mode.dmPelsWidth;
    result.dmPelsHeight = mode.dmPelsHeight;
    result.dmDisplayFlags = mode.dmDisplayFlags;
    result.dmDisplayFrequency = mode.dmDisplayFrequency;
    return result;
}

inline DisplayConfigRational FromRational(const DISPLAYCONFIG_RATIONAL& value) {
    return DisplayConfigRational{value.Numerator, value.Denominator};
}
inline DISPLAYCONFIG_RATIONAL ToRational(const DisplayConfigRational& value) {
    return DISPLAYCONFIG_RATIONAL{value.Numerator, value.Denominator};
}
inline DisplayConfig2DRegion FromRegion(const DISPLAYCONFIG_2DREGION& value) {
    return DisplayConfig2DRegion{value.cx, value.cy};
}
inline DISPLAYCONFIG_2DREGION ToRegion(const DisplayConfig2DRegion& value) {
    return DISPLAYCONFIG_2DREGION{value.cx, value.cy};
}

inline DisplayConfigPathInfo FromPath(const DISPLAYCONFIG_PATH_INFO& path) {
    DisplayConfigPathInfo result;
    result.sourceInfo.adapterId = ToLuid(path.sourceInfo.adapterId);
    result.sourceInfo.id = path.sourceInfo.id;
    result.sourceInfo.modeInfoIdx = path.sourceInfo.modeInfoIdx;
    result.sourceInfo.statusFlags = path.sourceInfo.statusFlags;
    result.targetInfo.adapterId = ToLuid(path.targetInfo.adapterId);
    result.targetInfo.id = path.targetInfo.id;
    result.targetInfo.modeInfoIdx = path.targetInfo.modeInfoIdx;
    result.targetInfo.outputTechnology = static_cast<uint32_t>(path.targetInfo.outputTechnology);
    result.targetInfo.rotation = static_cast<uint32_t>(path.targetInfo.rotation);
    result.targetInfo.scaling = static_cast<uint32_t>(path.targetInfo.scaling);
    result.targetInfo.refreshRate = FromRational(path.targetInfo.refreshRate);
    result.targetInfo.scanLineOrdering = static_cast<uint32_t>(path.targetInfo.scanLineOrdering);
    result.targetInfo.targetAvailable = path.targetInfo.targetAvailable;
    result.targetInfo.statusFlags = path.targetInfo.statusFlags;
    result.flags = path.flags;
    return result;
}

inline DISPLAYCONFIG_PATH_INFO ToPath(const DisplayConfigPathInfo& path) {
    DISPLAYCONFIG_PATH_INFO result{};
    result.sourceInfo.adapterId = ToWin32Luid(path.sourceInfo.adapterId);
    result.sourceInfo.id = path.sourceInfo.id;
    result.sourceInfo.modeInfoIdx = path.sourceInfo.modeInfoIdx;
    result.sourceInfo.statusFlags = path.sourceInfo.statusFlags;
    result.targetInfo.adapterId = ToWin32Luid(path.targetInfo.adapterId);
    result.targetInfo.id = path.targetInfo.id;
    result.targetInfo.modeInfoIdx = path.targetInfo.modeInfoIdx;
    result.targetInfo.outputTechnology =
        static_cast<DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY>(path.targetInfo.outputTechnology);
    result.targetInfo.rotation = static_cast<DISPLAYCONFIG_ROTATION>(path.targetInfo.rotation);
    result.targetInfo.scaling = static_cast<DISPLAYCONFIG_SCALING>(path.targetInfo.scaling);
    result.targetInfo.refreshRate = ToRational(path.targetInfo.refreshRate);
    result.targetInfo.scanLineOrdering =
        static_cast<DISPLAYCONFIG_SCANLINE_ORDERING>(path.targetInfo.scanLineOrdering);
    result.targetInfo.targetAvailable = path.targetInfo.targetAvailable;
    result.targetInfo.statusFlags = path.targetInfo.statusFlags;
    result.flags = path.flags;
    return result;
}

inline DisplayConfigModeInfo FromModeInfo(const DISPLAYCONFIG_MODE_INFO& mode) {
    DisplayConfigModeInfo result;
    result.infoType = static_cast<uint32_t>(mode.infoType);
    result.id = mode.id;
    result.adapterId = ToLuid(mode.adapterId);
    switch (result.infoType) {
    case kDisplayConfigModeInfoTypeSource:
        result.sourceMode.width = mode.sourceMode.width;
        result.sourceMode.height = mode.sourceMode.height;
        result.sourceMode.pixelFormat = static_cast<uint32_t>(mode.sourceMode.pixelFormat);
        result.sourceMode.position = ToPoint(mode.sourceMode.position);
        break;
    case kDisplayConfigModeInfoTypeTarget: {
        const DISPLAYCONFIG_VIDEO_SIGNAL_INFO& signal = mode.targetMode.targetVideoSignalInfo;
        DisplayConfigVideoSignalInfo& out = result.targetMode.targetVideoSignalInfo;
        out.pixelRate = signal.pixelRate;
        out.hSyncFreq = FromRational(signal.hSyncFreq);
        out.vSyncFreq = FromRational(signal.vSyncFreq);
        out.activeSize = FromRegion(signal.activeSize);
        out.totalSize = FromRegion(signal.totalSize);
        out.videoStandard = signal.videoStandard;
        out.scanLineOrdering = static_cast<uint32_t>(signal.scanLineOrdering);
        break;
    }
    case kDisplayConfigModeInfoTypeDesktopImage: {
        DesktopImageInfo image;
        std::memcpy(&image, &mode.targetMode, sizeof image);
        result.desktopImageInfo.PathSourceSize = ToPoint(image.PathSourceSize);
        result.desktopImageInfo.DesktopImageRegion = ToRect(image.DesktopImageRegion);
        result.desktopImageInfo.DesktopImageClip = ToRect(image.DesktopImageClip);
        break;
    }
    default:
        break;
    }
    return result;
}

inline DISPLAYCONFIG_MODE_INFO ToModeInfo(const DisplayConfigModeInfo& mode) {
    DISPLAYCONFIG_MODE_INFO result{};
    result.infoType = static_cast<DISPLAYCONFIG_MODE_INFO_TYPE>(mode.infoType);
    result.id = mode.id;
    result.adapterId = ToWin32Luid(mode.adapterId);
    switch (mode.infoType) {
    case kDisplayConfigModeInfoTypeSource:
        result.sourceMode.width = mode.sourceMode.width;
        result.sourceMode.height = mode.sourceMode.height;
        result.sourceMode.pixelFormat = static_cast<DISPLAYCONFIG_PIXELFORMAT>(mode.sourceMode.pixelFormat);
        result.sourceMode.position = ToPointl(mode.sourceMode.position);
        break;
    case kDisplayConfigModeInfoTypeTarget: {
        const DisplayConfigVideoSignalInfo& signal = mode.targetMode.targetVideoSignalInfo;
        DISPLAYCONFIG_VIDEO_SIGNAL_INFO& out = result.targetMode.targetVideoSignalInfo;
        out.pixelRate = signal.pixelRate;
        out.hSyncFreq = ToRational(signal.hSyncFreq);
        out.vSyncFreq = ToRational(signal.vSyncFreq);
        out.activeSize = ToRegion(signal.activeSize);
        out.totalSize = ToRegion(signal.totalSize);
        out.videoStandard = signal.videoStandard;
        out.scanLineOrdering = static_cast<DISPLAYCONFIG_SCANLINE_ORDERING>(signal.scanLineOrdering);
        break;
    }
    case kDisplayConfigModeInfoTypeDesktopImage: {
        DesktopImageInfo image{};
        image.PathSourceSize = ToPointl(mode.desktopImageInfo.PathSourceSize);
        image.DesktopImageRegion = ToRectl(mode.desktopImageInfo.DesktopImageRegion);
        image.DesktopImageClip = ToRectl(mode.desktopImageInfo.DesktopImageClip);
        std::memcpy(&result.targetMode, &image, sizeof image);
        break;
    }
    default:
        break;
    }
    return result;
}

static_assert(sizeof(DISPLAYCONFIG_PATH_INFO) == 72, "DISPLAYCONFIG_PATH_INFO layout");
static_assert(sizeof(DISPLAYCONFIG_MODE_INFO) == 64, "DISPLAYCONFIG_MODE_INFO layout");
static_assert(sizeof(DesktopImageInfo) <= sizeof(DISPLAYCONFIG_TARGET_MODE),
              "desktop image fits the mode union");
static_assert(sizeof(DISPLAY_DEVICEW) == kDisplayDeviceSize, "DISPLAY_DEVICEW layout");
static_assert(sizeof(DEVMODEW) == kDevModeSize, "DEVMODEW layout");
static_assert(sizeof(MONITORINFOEXW) == kMonitorInfoExSize, "MONITORINFOEXW layout");

} // namespace qelmor::platform::windows::win32
