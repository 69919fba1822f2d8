#pragma once

// Windows display configuration (user32): the GDI device enumeration, display
// modes, monitors and the display-configuration (CCD) paths. Method names and
// argument order follow the Win32 functions they forward to; pointers that
// Windows accepts as NULL accept nullptr here.

#include "platform/windows/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace qelmor::platform::windows {

// ---- EnumDisplayDevicesW -------------------------------------------------

// DISPLAY_DEVICEW. The strings are the fixed-size WCHAR fields of the Windows
// record (32 units for DeviceName, 128 for the others), without their NUL.
struct DisplayDevice {
    uint32_t cb = 840; // sizeof(DISPLAY_DEVICEW)
    std::u16string DeviceName;
    std::u16string DeviceString;
    uint32_t StateFlags = 0;
    std::u16string DeviceID;
    std::u16string DeviceKey;
};
inline constexpr uint32_t kDisplayDeviceSize = 840;

// StateFlags of an adapter output (wingdi.h DISPLAY_DEVICE_*).
inline constexpr uint32_t kDisplayDeviceAttachedToDesktop = 0x00000001; // DISPLAY_DEVICE_ATTACHED_TO_DESKTOP
inline constexpr uint32_t kDisplayDeviceMultiDriver = 0x00000002;       // DISPLAY_DEVICE_MULTI_DRIVER
inline constexpr uint32_t kDisplayDevicePrimaryDevice = 0x00000004;     // DISPLAY_DEVICE_PRIMARY_DEVICE
inline constexpr uint32_t kDisplayDeviceMirroringDriver = 0x00000008;   // DISPLAY_DEVICE_MIRRORING_DRIVER
inline constexpr uint32_t kDisplayDeviceVgaCompatible = 0x00000010;     // DISPLAY_DEVICE_VGA_COMPATIBLE
inline constexpr uint32_t kDisplayDeviceRemovable = 0x00000020;         // DISPLAY_DEVICE_REMOVABLE
// StateFlags of a monitor below an output.
inline constexpr uint32_t kDisplayDeviceActive = 0x00000001;   // DISPLAY_DEVICE_ACTIVE
inline constexpr uint32_t kDisplayDeviceAttached = 0x00000002; // DISPLAY_DEVICE_ATTACHED
// dwFlags: report the monitor's device-interface path in DeviceID.
inline constexpr uint32_t kEddGetDeviceInterfaceName = 0x00000001; // EDD_GET_DEVICE_INTERFACE_NAME

// ---- EnumDisplaySettingsExW / ChangeDisplaySettingsExW ------------------

// DEVMODEW, display fields only (the printer union members are not used).
struct DevMode {
    std::u16string dmDeviceName; // 32 units in the Windows record
    uint16_t dmSpecVersion = 0;
    uint16_t dmDriverVersion = 0;
    uint16_t dmSize = 220; // sizeof(DEVMODEW)
    uint16_t dmDriverExtra = 0;
    uint32_t dmFields = 0;
    PointL dmPosition;
    uint32_t dmDisplayOrientation = 0;
    uint32_t dmDisplayFixedOutput = 0;
    uint32_t dmBitsPerPel = 0;
    uint32_t dmPelsWidth = 0;
    uint32_t dmPelsHeight = 0;
    uint32_t dmDisplayFlags = 0;
    uint32_t dmDisplayFrequency = 0;
};
inline constexpr uint16_t kDevModeSize = 220;

// iModeNum values.
inline constexpr uint32_t kEnumCurrentSettings = 0xFFFFFFFFu;  // ENUM_CURRENT_SETTINGS ((DWORD)-1)
inline constexpr uint32_t kEnumRegistrySettings = 0xFFFFFFFEu; // ENUM_REGISTRY_SETTINGS ((DWORD)-2)
// EnumDisplaySettingsExW dwFlags.
inline constexpr uint32_t kEdsRawMode = 0x00000002;     // EDS_RAWMODE
inline constexpr uint32_t kEdsRotatedMode = 0x00000004; // EDS_ROTATEDMODE

// dmFields bits (wingdi.h DM_*).
inline constexpr uint32_t kDmPosition = 0x00000020;           // DM_POSITION
inline constexpr uint32_t kDmDisplayOrientation = 0x00000080; // DM_DISPLAYORIENTATION
inline constexpr uint32_t kDmBitsPerPel = 0x00040000;         // DM_BITSPERPEL
inline constexpr uint32_t kDmPelsWidth = 0x00080000;          // DM_PELSWIDTH
inline constexpr uint32_t kDmPelsHeight = 0x00100000;         // DM_PELSHEIGHT
inline constexpr uint32_t kDmDisplayFlags = 0x00200000;       // DM_DISPLAYFLAGS
inline constexpr uint32_t kDmDisplayFrequency = 0x00400000;   // DM_DISPLAYFREQUENCY
inline constexpr uint32_t kDmDisplayFixedOutput = 0x20000000; // DM_DISPLAYFIXEDOUTPUT

// dmDisplayOrientation.
inline constexpr uint32_t kDmdoDefault = 0; // DMDO_DEFAULT
inline constexpr uint32_t kDmdo90 = 1;      // DMDO_90
inline constexpr uint32_t kDmdo180 = 2;     // DMDO_180
inline constexpr uint32_t kDmdo270 = 3;     // DMDO_270

// ChangeDisplaySettingsExW dwflags.
inline constexpr uint32_t kCdsUpdateRegistry = 0x00000001; // CDS_UPDATEREGISTRY
inline constexpr uint32_t kCdsTest = 0x00000002;           // CDS_TEST
inline constexpr uint32_t kCdsFullscreen = 0x00000004;     // CDS_FULLSCREEN
inline constexpr uint32_t kCdsGlobal = 0x00000008;         // CDS_GLOBAL
inline constexpr uint32_t kCdsSetPrimary = 0x00000010;     // CDS_SET_PRIMARY
inline constexpr uint32_t kCdsNoReset = 0x10000000;        // CDS_NORESET
inline constexpr uint32_t kCdsReset = 0x40000000;          // CDS_RESET

// ChangeDisplaySettingsExW results (signed, as LONG).
inline constexpr int32_t kDispChangeSuccessful = 0;   // DISP_CHANGE_SUCCESSFUL
inline constexpr int32_t kDispChangeRestart = 1;      // DISP_CHANGE_RESTART
inline constexpr int32_t kDispChangeFailed = -1;      // DISP_CHANGE_FAILED
inline constexpr int32_t kDispChangeBadMode = -2;     // DISP_CHANGE_BADMODE
inline constexpr int32_t kDispChangeNotUpdated = -3;  // DISP_CHANGE_NOTUPDATED
inline constexpr int32_t kDispChangeBadFlags = -4;    // DISP_CHANGE_BADFLAGS
inline constexpr int32_t kDispChangeBadParam = -5;    // DISP_CHANGE_BADPARAM
inline constexpr int32_t kDispChangeBadDualView = -6; // DISP_CHANGE_BADDUALVIEW

// ---- EnumDisplayMonitors / GetMonitorInfoW ------------------------------

// MONITORINFOEXW (cbSize 104) or, with cbSize 40, MONITORINFO (szDevice is
// then left alone).
struct MonitorInfoEx {
    uint32_t cbSize = 104; // sizeof(MONITORINFOEXW)
    RectL rcMonitor;
    RectL rcWork;
    uint32_t dwFlags = 0;
    std::u16string szDevice; // 32 units in the Windows record
};
inline constexpr uint32_t kMonitorInfoSize = 40;             // sizeof(MONITORINFO)
inline constexpr uint32_t kMonitorInfoExSize = 104;          // sizeof(MONITORINFOEXW)
inline constexpr uint32_t kMonitorInfoFPrimary = 0x00000001; // MONITORINFOF_PRIMARY

// MONITORENUMPROC without DC and data pointer: return false to stop (the
// enumeration then returns false, as on Windows).
using MonitorEnumProc = std::function<bool(MonitorHandle monitor, const RectL& monitorRect)>;

// ---- Display configuration (CCD) -----------------------------------------

// QueryDisplayConfig / GetDisplayConfigBufferSizes flags.
inline constexpr uint32_t kQdcAllPaths = 0x00000001;        // QDC_ALL_PATHS
inline constexpr uint32_t kQdcOnlyActivePaths = 0x00000002; // QDC_ONLY_ACTIVE_PATHS
inline constexpr uint32_t kQdcDatabaseCurrent = 0x00000004; // QDC_DATABASE_CURRENT

// DISPLAYCONFIG_TOPOLOGY_ID.
inline constexpr uint32_t kDisplayConfigTopologyInternal = 0x00000001; // DISPLAYCONFIG_TOPOLOGY_INTERNAL
inline constexpr uint32_t kDisplayConfigTopologyClone = 0x00000002;    // DISPLAYCONFIG_TOPOLOGY_CLONE
inline constexpr uint32_t kDisplayConfigTopologyExtend = 0x00000004;   // DISPLAYCONFIG_TOPOLOGY_EXTEND
inline constexpr uint32_t kDisplayConfigTopologyExternal = 0x00000008; // DISPLAYCONFIG_TOPOLOGY_EXTERNAL

// DISPLAYCONFIG_ROTATION.
inline constexpr uint32_t kDisplayConfigRotationIdentity = 1;  // DISPLAYCONFIG_ROTATION_IDENTITY
inline constexpr uint32_t kDisplayConfigRotationRotate90 = 2;  // DISPLAYCONFIG_ROTATION_ROTATE90
inline constexpr uint32_t kDisplayConfigRotationRotate180 = 3; // DISPLAYCONFIG_ROTATION_ROTATE180
inline constexpr uint32_t kDisplayConfigRotationRotate270 = 4; // DISPLAYCONFIG_ROTATION_ROTATE270

// DISPLAYCONFIG_SCALING, DISPLAYCONFIG_SCANLINE_ORDERING, DISPLAYCONFIG_PIXELFORMAT.
inline constexpr uint32_t kDisplayConfigScalingIdentity = 1;             // DISPLAYCONFIG_SCALING_IDENTITY
inline constexpr uint32_t kDisplayConfigScanlineOrderingProgressive = 1; // …_SCANLINE_ORDERING_PROGRESSIVE
inline constexpr uint32_t kDisplayConfigPixelFormat32Bpp = 4;            // DISPLAYCONFIG_PIXELFORMAT_32BPP

// DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY.
inline constexpr uint32_t kOutputTechnologyOther = 0xFFFFFFFFu;      // …_OTHER (-1)
inline constexpr uint32_t kOutputTechnologyHd15 = 0;                 // …_HD15
inline constexpr uint32_t kOutputTechnologyDvi = 4;                  // …_DVI
inline constexpr uint32_t kOutputTechnologyHdmi = 5;                 // …_HDMI
inline constexpr uint32_t kOutputTechnologyDisplayPortExternal = 10; // …_DISPLAYPORT_EXTERNAL
inline constexpr uint32_t kOutputTechnologyDisplayPortEmbedded = 11; // …_DISPLAYPORT_EMBEDDED
inline constexpr uint32_t kOutputTechnologyInternal = 0x80000000u;   // …_INTERNAL

// DISPLAYCONFIG_PATH_INFO.flags and the mode-index sentinel.
inline constexpr uint32_t kDisplayConfigPathActive = 0x00000001; // DISPLAYCONFIG_PATH_ACTIVE
inline constexpr uint32_t kDisplayConfigPathModeIdxInvalid =
    0xFFFFFFFFu; // DISPLAYCONFIG_PATH_MODE_IDX_INVALID
// DISPLAYCONFIG_PATH_SOURCE_INFO.statusFlags / TARGET_INFO.statusFlags.
inline constexpr uint32_t kDisplayConfigSourceInUse = 0x00000001; // DISPLAYCONFIG_SOURCE_IN_USE
inline constexpr uint32_t kDisplayConfigTargetInUse = 0x00000001; // DISPLAYCONFIG_TARGET_IN_USE

// DISPLAYCONFIG_MODE_INFO_TYPE.
inline constexpr uint32_t kDisplayConfigModeInfoTypeSource = 1;       // DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE
inline constexpr uint32_t kDisplayConfigModeInfoTypeTarget = 2;       // DISPLAYCONFIG_MODE_INFO_TYPE_TARGET
inline constexpr uint32_t kDisplayConfigModeInfoTypeDesktopImage = 3; // …_DESKTOP_IMAGE

// SetDisplayConfig flags (SDC_*).
inline constexpr uint32_t kSdcTopologyInternal = 0x00000001;         // SDC_TOPOLOGY_INTERNAL
inline constexpr uint32_t kSdcTopologyClone = 0x00000002;            // SDC_TOPOLOGY_CLONE
inline constexpr uint32_t kSdcTopologyExtend = 0x00000004;           // SDC_TOPOLOGY_EXTEND
inline constexpr uint32_t kSdcTopologyExternal = 0x00000008;         // SDC_TOPOLOGY_EXTERNAL
inline constexpr uint32_t kSdcTopologySupplied = 0x00000010;         // SDC_TOPOLOGY_SUPPLIED
inline constexpr uint32_t kSdcUseDatabaseCurrent = 0x0000000F;       // SDC_USE_DATABASE_CURRENT
inline constexpr uint32_t kSdcUseSuppliedDisplayConfig = 0x00000020; // SDC_USE_SUPPLIED_DISPLAY_CONFIG
inline constexpr uint32_t kSdcValidate = 0x00000040;                 // SDC_VALIDATE
inline constexpr uint32_t kSdcApply = 0x00000080;                    // SDC_APPLY
inline constexpr uint32_t kSdcNoOptimization = 0x00000100;           // SDC_NO_OPTIMIZATION
inline constexpr uint32_t kSdcSaveToDatabase = 0x00000200;           // SDC_SAVE_TO_DATABASE
inline constexpr uint32_t kSdcAllowChanges = 0x00000400;             // SDC_ALLOW_CHANGES
inline constexpr uint32_t kSdcPathPersistIfRequired = 0x00000800;    // SDC_PATH_PERSIST_IF_REQUIRED
inline constexpr uint32_t kSdcForceModeEnumeration = 0x00001000;     // SDC_FORCE_MODE_ENUMERATION
inline constexpr uint32_t kSdcAllowPathOrderChanges = 0x00002000;    // SDC_ALLOW_PATH_ORDER_CHANGES

struct DisplayConfigRational { // DISPLAYCONFIG_RATIONAL
    uint32_t Numerator = 0;
    uint32_t Denominator = 0;
    friend bool operator==(const DisplayConfigRational&, const DisplayConfigRational&) = default;
};

struct DisplayConfig2DRegion { // DISPLAYCONFIG_2DREGION
    uint32_t cx = 0;
    uint32_t cy = 0;
    friend bool operator==(const DisplayConfig2DRegion&, const DisplayConfig2DRegion&) = default;
};

struct DisplayConfigPathSourceInfo { // DISPLAYCONFIG_PATH_SOURCE_INFO
    Luid adapterId;
    uint32_t id = 0;
    uint32_t modeInfoIdx = kDisplayConfigPathModeIdxInvalid;
    uint32_t statusFlags = 0;
    friend bool operator==(const DisplayConfigPathSourceInfo&, const DisplayConfigPathSourceInfo&) = default;
};

struct DisplayConfigPathTargetInfo { // DISPLAYCONFIG_PATH_TARGET_INFO
    Luid adapterId;
    uint32_t id = 0;
    uint32_t modeInfoIdx = kDisplayConfigPathModeIdxInvalid;
    uint32_t outputTechnology = 0;
    uint32_t rotation = 0;
    uint32_t scaling = 0;
    DisplayConfigRational refreshRate;
    uint32_t scanLineOrdering = 0;
    int32_t targetAvailable = 0; // BOOL
    uint32_t statusFlags = 0;
    friend bool operator==(const DisplayConfigPathTargetInfo&, const DisplayConfigPathTargetInfo&) = default;
};

// DISPLAYCONFIG_PATH_INFO (72 bytes in Windows).
struct DisplayConfigPathInfo {
    DisplayConfigPathSourceInfo sourceInfo;
    DisplayConfigPathTargetInfo targetInfo;
    uint32_t flags = 0;
    friend bool operator==(const DisplayConfigPathInfo&, const DisplayConfigPathInfo&) = default;
};

struct DisplayConfigVideoSignalInfo { // DISPLAYCONFIG_VIDEO_SIGNAL_INFO
    uint64_t pixelRate = 0;
    DisplayConfigRational hSyncFreq;
    DisplayConfigRational vSyncFreq;
    DisplayConfig2DRegion activeSize;
    DisplayConfig2DRegion totalSize;
    uint32_t videoStandard = 0; // the union's 32-bit view
    uint32_t scanLineOrdering = 0;
    friend bool operator==(const DisplayConfigVideoSignalInfo&,
                           const DisplayConfigVideoSignalInfo&) = default;
};

struct DisplayConfigTargetMode { // DISPLAYCONFIG_TARGET_MODE
    DisplayConfigVideoSignalInfo targetVideoSignalInfo;
    friend bool operator==(const DisplayConfigTargetMode&, const DisplayConfigTargetMode&) = default;
};

struct DisplayConfigSourceMode { // DISPLAYCONFIG_SOURCE_MODE
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelFormat = 0;
    PointL position;
    friend bool operator==(const DisplayConfigSourceMode&, const DisplayConfigSourceMode&) = default;
};

struct DisplayConfigDesktopImageInfo { // DISPLAYCONFIG_DESKTOP_IMAGE_INFO
    PointL PathSourceSize;
    RectL DesktopImageRegion;
    RectL DesktopImageClip;
    friend bool operator==(const DisplayConfigDesktopImageInfo&,
                           const DisplayConfigDesktopImageInfo&) = default;
};

// DISPLAYCONFIG_MODE_INFO (64 bytes in Windows). Windows overlays the three
// mode kinds in a union; here they are separate members and only the one that
// infoType names is meaningful (the Win32 backend copies just that one).
struct DisplayConfigModeInfo {
    uint32_t infoType = 0;
    uint32_t id = 0;
    Luid adapterId;
    DisplayConfigTargetMode targetMode;
    DisplayConfigSourceMode sourceMode;
    DisplayConfigDesktopImageInfo desktopImageInfo;
    friend bool operator==(const DisplayConfigModeInfo&, const DisplayConfigModeInfo&) = default;
};

// ---- The area -------------------------------------------------------------

class DisplayConfigApi {
public:
    virtual ~DisplayConfigApi() = default;

    // lpDevice nullptr: adapter outputs of the desktop; an output's
    // DeviceName: the monitors below it. false when iDevNum is past the end.
    virtual bool EnumDisplayDevicesW(const char16_t* lpDevice, uint32_t iDevNum,
                                     DisplayDevice* lpDisplayDevice, uint32_t dwFlags) = 0;

    // iModeNum: a mode index, kEnumCurrentSettings or kEnumRegistrySettings.
    virtual bool EnumDisplaySettingsExW(const char16_t* lpszDeviceName, uint32_t iModeNum, DevMode* lpDevMode,
                                        uint32_t dwFlags) = 0;

    // Returns a DISP_CHANGE_* code. No window handle and no lParam (Windows
    // requires NULL for both with these flags).
    virtual int32_t ChangeDisplaySettingsExW(const char16_t* lpszDeviceName, const DevMode* lpDevMode,
                                             uint32_t dwflags) = 0;

    // No DC and no clip rectangle: every monitor of the virtual desktop.
    virtual bool EnumDisplayMonitors(const MonitorEnumProc& lpfnEnum) = 0;

    virtual bool GetMonitorInfoW(MonitorHandle hMonitor, MonitorInfoEx* lpmi) = 0;

    // The CCD functions return Win32 error codes (LONG) and do not touch the
    // last error.
    virtual int32_t GetDisplayConfigBufferSizes(uint32_t flags, uint32_t* numPathArrayElements,
                                                uint32_t* numModeInfoArrayElements) = 0;

    // Counts are in/out: capacity of the arrays in, entries written out;
    // kErrorInsufficientBuffer when an array is too small.
    // currentTopologyId must be nullptr unless flags is kQdcDatabaseCurrent.
    virtual int32_t QueryDisplayConfig(uint32_t flags, uint32_t* numPathArrayElements,
                                       DisplayConfigPathInfo* pathArray, uint32_t* numModeInfoArrayElements,
                                       DisplayConfigModeInfo* modeInfoArray, uint32_t* currentTopologyId) = 0;

    // The packet is the raw little-endian bytes of a DISPLAYCONFIG_DEVICE_INFO
    // request, starting with its header (type, size, adapter id, id); its size
    // field must equal packet.size(). See display_config_packets.h.
    virtual int32_t DisplayConfigGetDeviceInfo(std::span<std::byte> packet) = 0;
    virtual int32_t DisplayConfigSetDeviceInfo(std::span<const std::byte> packet) = 0;

    virtual int32_t SetDisplayConfig(uint32_t numPathArrayElements, const DisplayConfigPathInfo* pathArray,
                                     uint32_t numModeInfoArrayElements,
                                     const DisplayConfigModeInfo* modeInfoArray, uint32_t flags) = 0;
};

} // namespace qelmor::platform::windows
