#pragma once

#include "contracts/display_lookup.h"
#include "contracts/monitor_models.h"
#include "contracts/osd_settings.h"

#include <cstdint>
#include <optional>

// Channel "panel_bridge/display": the display list, DDC/CI VCP features and
// Windows rotation and scale, served by panel_bridge_plugin.
namespace qelmor::contracts::panel_bridge_display {

inline constexpr const char* kChannel = "panel_bridge/display";

namespace method {
inline constexpr const char* kGetWindowsDisplayInfo = "getWindowsDisplayInfo";
inline constexpr const char* kGetDdcCiRotation = "getDdcCiRotation";
inline constexpr const char* kGetDdcCiVcpFeature = "getDdcCiVcpFeature";
inline constexpr const char* kSetDdcCiVcpFeature = "setDdcCiVcpFeature";
inline constexpr const char* kSetWindowsDisplayRotation = "setWindowsDisplayRotation";
inline constexpr const char* kSetWindowsDisplayScale = "setWindowsDisplayScale";
inline constexpr const char* kSyncWindowsDisplayRotationFromDdcCi = "syncWindowsDisplayRotationFromDdcCi";
// The monitor's MCCS capabilities string, raw and parsed (arguments as the
// other DDC/CI methods).
inline constexpr const char* kGetDdcCiCapabilities = "getDdcCiCapabilities";
// The diagnostic report: the caller's version and log lines (and notes per
// monitor identity) in, the report out with every text redacted.
inline constexpr const char* kGetDiagnosticReport = "getDiagnosticReport";
} // namespace method

// Argument and reply map keys (arguments and replies share the names).
namespace key {
using display_lookup::kDisplayId;
using display_lookup::kProductId;
using display_lookup::kVendorId;
// DDC/CI methods: 1 when the request means exactly the monitor it names
// (no fallback to another display; absent or 0: the fallbacks apply).
inline constexpr const char* kExactTarget = "exactTarget";
inline constexpr const char* kVcpCode = "vcpCode";
inline constexpr const char* kValue = "value";
inline constexpr const char* kRotation = "rotation";
inline constexpr const char* kScalePercent = "scalePercent";
// The display map of "getWindowsDisplayInfo".
inline constexpr const char* kDisplayName = "displayName";
inline constexpr const char* kDeviceName = "deviceName";
inline constexpr const char* kX = "x";
inline constexpr const char* kY = "y";
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kIsMain = "isMain";
// The monitor's identity across ports: the same text for the same monitor
// on any output, different for two monitors of one model. Remembered
// choices are keyed by it; the channels still address a display by displayId.
inline constexpr const char* kIdentity = "identity";
// The feature, rotation and sync maps.
inline constexpr const char* kCurrentValue = "currentValue";
inline constexpr const char* kMaximumValue = "maximumValue";
inline constexpr const char* kCodeType = "codeType";
inline constexpr const char* kRawValue = "rawValue";
inline constexpr const char* kSuccess = "success";
inline constexpr const char* kError = "error";
// The capabilities map: the string as the monitor sent it (bytes that are no
// printable ASCII as \xNN), what it says, and what was odd about it.
inline constexpr const char* kCapabilities = "capabilities";
inline constexpr const char* kMccsVersion = "mccsVersion"; // string or null
inline constexpr const char* kModel = "model";             // string or null
inline constexpr const char* kVcpListed = "vcpListed";     // bool: a vcp(...) segment was found
inline constexpr const char* kVcpFeatures = "vcpFeatures"; // list of {code, values}
inline constexpr const char* kCode = "code";               // int
inline constexpr const char* kValues = "values";           // list of int
inline constexpr const char* kProblems = "problems";       // list of string
// "getDiagnosticReport": arguments appVersion (text), logLines (list of
// texts), displayNotes (map: identity → map, added to that display as
// "notes"); the report's keys.
inline constexpr const char* kAppVersion = "appVersion";
inline constexpr const char* kLogLines = "logLines";
inline constexpr const char* kDisplayNotes = "displayNotes";
inline constexpr const char* kWindowsVersion = "windowsVersion";
inline constexpr const char* kDisplays = "displays";
inline constexpr const char* kMonitorDevicePath = "monitorDevicePath";
inline constexpr const char* kConnection = "connection";
inline constexpr const char* kEdid = "edid";
inline constexpr const char* kNotes = "notes";
// The report's "edid" map.
inline constexpr const char* kHex = "hex";
inline constexpr const char* kSize = "size";
inline constexpr const char* kManufacturer = "manufacturer";
inline constexpr const char* kProductCode = "productCode";
inline constexpr const char* kSerialNumber = "serialNumber";
inline constexpr const char* kSerialText = "serialText";
inline constexpr const char* kProductName = "productName";
inline constexpr const char* kWeek = "week";
inline constexpr const char* kYear = "year";
inline constexpr const char* kModelYear = "modelYear";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kPreferredWidth = "preferredWidth";
inline constexpr const char* kPreferredHeight = "preferredHeight";
inline constexpr const char* kExtensionCount = "extensionCount";
inline constexpr const char* kChecksumValid = "checksumValid";
} // namespace key

// What the report puts in place of what would name the user or the machine.
namespace redacted {
inline constexpr const char* kUser = "<user>";
inline constexpr const char* kMachine = "<machine>";
inline constexpr const char* kPath = "<path>";
} // namespace redacted

namespace error {
using display_lookup::kBadArgs;
using display_lookup::kCurrentSettingsUnreadable;
using display_lookup::kDisplayNotFound;
using display_lookup::kDisplayNotFoundMessage;
using display_lookup::kRotationFailed;
inline constexpr const char* kDdcCiReadFailed = "ddc_ci_read_failed";
inline constexpr const char* kDdcCiWriteFailed = "ddc_ci_write_failed";
inline constexpr const char* kScaleFailed = "scale_failed";
inline constexpr const char* kDdcCiCapabilitiesFailed = "ddc_ci_capabilities_failed";
// "syncWindowsDisplayRotationFromDdcCi" aimed at a monitor whose 0xAA is no orientation.
inline constexpr const char* kNoOrientation = "no_orientation";

inline constexpr const char* kVcpCodeRequired = "vcpCode is required";
inline constexpr const char* kVcpCodeAndValueRequired = "vcpCode and value are required";
inline constexpr const char* kDisplayIdAndRotationRequired = "displayId and rotation are required";
inline constexpr const char* kDisplayIdAndScaleRequired = "displayId and scalePercent are required";
// The operations' own refusals of a value no display takes (under
// rotation_failed and scale_failed).
inline constexpr const char* kRotationNotAllowed = "Rotation must be one of 0, 90, 180, or 270";
inline constexpr const char* kScaleNotSupported = "Unsupported display scale percentage";
inline constexpr const char* kNoOrientationMessage =
    "VCP 0xAA of this monitor is its top-screen rotation setting, not its orientation";
} // namespace error

// MCCS code a rotation request reads when it names none: screen orientation (0xAA).
inline constexpr int64_t kDefaultRotationVcpCode = 0xAA;

// Whether a monitor's VCP 0xAA reports its orientation, as MCCS defines the
// code. The companion monitor model keeps its top-screen rotation setting
// there instead (0 auto, 1 180 degrees, 2 off): read as an orientation, "off"
// would turn Windows to 90 degrees. A monitor of unknown identity is taken
// at its MCCS word.
constexpr bool ReportsScreenOrientation(std::optional<int64_t> vendorId, std::optional<int64_t> productId) {
    return !monitor_models::kCompanion.matches(vendorId, productId);
}

} // namespace qelmor::contracts::panel_bridge_display
