// The plug-in on the real Win32 API, through its channel. Runs in Windows
// builds; the Wine lane runs it on one display (Xvfb) and on two (Xorg with
// the dummy driver) and says which through QELMOR_WINE_DISPLAYS. The expected
// values follow from what Wine reports for its displays:
//   \\.\DISPLAY1, primary, 1920x1080 at (0,0); on two displays \\.\DISPLAY2
//   1280x1024 at (1920,0);
//   monitor device id MONITOR\Default_Monitor\{4D36E96E-…}\0000: hardware id
//   "Default_Monitor", so vendor letters D, E, F → (4 << 10) | (5 << 5) | 6 =
//   4262, and product units "ault" are not hexadecimal → no productId;
//   monitor device string "Generic Non-PnP Monitor" (generic), so the name is
//   the display configuration's target friendly name.
// Where Wine differs from Windows the test says so.
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"

#include "engine/message_hub.h"
#include "platform/windows/display_config_packets.h"
#include "platform/windows/text.h"
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qelmor::engine;
namespace win = qelmor::platform::windows;

namespace {

int LaneDisplays() {
    const char* value = std::getenv("QELMOR_WINE_DISPLAYS");
    return value ? std::atoi(value) : 0;
}

// The lane loads a stand-in of dxva2 (one simulated DDC/CI monitor behind
// every HMONITOR) unless told not to, and says so here.
bool Dxva2StandIn() {
    const char* value = std::getenv("QELMOR_DXVA2_STAND_IN");
    return value && std::string(value) == "1";
}

class PanelBridgeWine : public ::testing::Test {
protected:
    void SetUp() override {
        if (LaneDisplays() == 0) GTEST_SKIP() << "outside the Wine lane";
        windows = win::CreateWindowsApi(win::Backend::win32);
        ASSERT_NE(windows, nullptr);
        plugin = std::make_unique<qelmor::plugins::panel_bridge::PanelBridgePlugin>(hub.nativeMessenger(),
                                                                                    *windows);
    }

    MethodReply Call(const std::string& method, EncodableMap arguments = {}) {
        std::optional<MethodReply> reply;
        app.invokeMethod(method, EncodableValue(std::move(arguments)),
                         [&reply](MethodReply r) { reply = std::move(r); });
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(NotImplementedReply{});
    }
    std::string Failure(const std::string& method, EncodableMap arguments = {}) {
        const MethodReply reply = Call(method, std::move(arguments));
        const auto* error = std::get_if<ErrorReply>(&reply);
        return error ? error->code + ": " + error->message : "no error";
    }

    // The friendly name Wine's display configuration gives the target behind
    // a GDI device name, read straight from the seam.
    std::string FriendlyName(const std::u16string& deviceName) {
        win::DisplayConfigApi& config = windows->displayConfig();
        uint32_t paths = 0, modes = 0;
        if (config.GetDisplayConfigBufferSizes(win::kQdcOnlyActivePaths, &paths, &modes) != 0) return {};
        std::vector<win::DisplayConfigPathInfo> pathArray(paths + 1);
        std::vector<win::DisplayConfigModeInfo> modeArray(modes + 1);
        if (config.QueryDisplayConfig(win::kQdcOnlyActivePaths, &paths, pathArray.data(), &modes,
                                      modeArray.data(), nullptr) != 0)
            return {};
        for (uint32_t i = 0; i < paths; ++i) {
            std::u16string source;
            win::TargetDeviceName target;
            if (win::GetSourceDeviceName(config, pathArray[i].sourceInfo.adapterId,
                                         pathArray[i].sourceInfo.id, &source) == 0 &&
                source == deviceName &&
                win::GetTargetDeviceName(config, pathArray[i].targetInfo.adapterId,
                                         pathArray[i].targetInfo.id, &target) == 0)
                return win::Utf16ToUtf8(target.monitorFriendlyDeviceName);
        }
        return {};
    }

    InlineTaskRunner platformRunner, uiRunner;
    MessageHub hub{platformRunner, uiRunner};
    MethodChannel app{hub.appMessenger(), "panel_bridge/display"};
    std::unique_ptr<win::WindowsApi> windows;
    std::unique_ptr<qelmor::plugins::panel_bridge::PanelBridgePlugin> plugin;
};

EncodableMap Map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap map;
    for (const auto& [key, value] : entries)
        map[EncodableValue(key)] = value;
    return map;
}

TEST_F(PanelBridgeWine, DisplayListFollowsWhatWineReports) {
    const MethodReply reply = Call("getWindowsDisplayInfo");
    const auto* value = std::get_if<EncodableValue>(&reply);
    ASSERT_NE(value, nullptr);
    const auto& displays = value->get<EncodableList>();
    ASSERT_EQ(displays.size(), static_cast<std::size_t>(LaneDisplays()));

    const EncodableValue& first = displays[0];
    EXPECT_EQ(*first.find("deviceName"), EncodableValue("\\\\.\\DISPLAY1"));
    EXPECT_EQ(*first.find("displayId"), EncodableValue(int64_t{259297668}));
    EXPECT_EQ(*first.find("isMain"), EncodableValue(true));
    EXPECT_EQ(*first.find("x"), EncodableValue(0.0));
    EXPECT_EQ(*first.find("y"), EncodableValue(0.0));
    EXPECT_EQ(*first.find("width"), EncodableValue(1920.0));
    EXPECT_EQ(*first.find("height"), EncodableValue(1080.0));
    EXPECT_EQ(*first.find("rotation"), EncodableValue(int32_t{0}));
    EXPECT_EQ(*first.find("vendorId"), EncodableValue(int64_t{4262}));
    EXPECT_TRUE(first.find("productId")->isNull());
    // The generic monitor name gives way to the target's friendly name, when
    // Wine reports one.
    const std::string friendly = FriendlyName(u"\\\\.\\DISPLAY1");
    EXPECT_EQ(*first.find("displayName"),
              EncodableValue(friendly.empty() ? "Generic Non-PnP Monitor" : friendly));
    EXPECT_FALSE(friendly.empty()) << "Wine reported no friendly name";

    if (LaneDisplays() < 2) return;
    const EncodableValue& second = displays[1];
    EXPECT_EQ(*second.find("deviceName"), EncodableValue("\\\\.\\DISPLAY2"));
    EXPECT_EQ(*second.find("displayId"), EncodableValue(int64_t{24903871}));
    EXPECT_EQ(*second.find("isMain"), EncodableValue(false));
    EXPECT_EQ(*second.find("x"), EncodableValue(1920.0));
    EXPECT_EQ(*second.find("width"), EncodableValue(1280.0));
    EXPECT_EQ(*second.find("height"), EncodableValue(1024.0));
    EXPECT_EQ(*second.find("vendorId"), EncodableValue(int64_t{4262}));
    EXPECT_TRUE(second.find("productId")->isNull());
}

TEST_F(PanelBridgeWine, DdcCiMethods) {
    const auto read = Map({{"vcpCode", EncodableValue(int32_t{0x10})}});
    const auto write =
        Map({{"vcpCode", EncodableValue(int32_t{0x10})}, {"value", EncodableValue(int32_t{50})}});
    if (Dxva2StandIn()) GTEST_SKIP() << "dxva2 is the lane's stand-in (PanelBridgeWineStandIn)";
    if (LaneDisplays() == 1) {
        // Only the primary display: DDC/CI is never aimed at it.
        const std::string notFound = "display_not_found: No matching Windows display found";
        EXPECT_EQ(Failure("getDdcCiVcpFeature", read), notFound);
        EXPECT_EQ(Failure("setDdcCiVcpFeature", write), notFound);
        EXPECT_EQ(Failure("getDdcCiRotation"), notFound);
        EXPECT_EQ(Failure("syncWindowsDisplayRotationFromDdcCi"), notFound);
        return;
    }
    // \\.\DISPLAY2 is the target. Wine's dxva2 implements no physical
    // monitors (ERROR_CALL_NOT_IMPLEMENTED); Windows would open the monitor's.
    const std::string count = "Unable to get physical monitor count (Win32 error 120)";
    EXPECT_EQ(Failure("getDdcCiVcpFeature", read), "ddc_ci_read_failed: " + count);
    EXPECT_EQ(Failure("setDdcCiVcpFeature", write), "ddc_ci_write_failed: " + count);
    EXPECT_EQ(Failure("getDdcCiRotation"), "ddc_ci_read_failed: " + count);
    EXPECT_EQ(Failure("syncWindowsDisplayRotationFromDdcCi"), "ddc_ci_read_failed: " + count);
}

// The real Win32 DDC/CI forwarders against the stand-in's monitor: a
// round trip of a feature, the capabilities string, and an unsupported code.
TEST_F(PanelBridgeWine, DdcCiThroughTheStandIn) {
    if (!Dxva2StandIn()) GTEST_SKIP() << "Wine's own dxva2";
    // DISPLAY2 when there are two, else DISPLAY1 named exactly.
    const int64_t target = LaneDisplays() >= 2 ? 24903871 : 259297668;
    const auto addressed = [target](std::initializer_list<std::pair<const char*, EncodableValue>> more) {
        EncodableMap map{{EncodableValue("displayId"), EncodableValue(target)},
                         {EncodableValue("exactTarget"), EncodableValue(int32_t{1})}};
        for (const auto& [key, value] : more)
            map[EncodableValue(key)] = value;
        return map;
    };
    const MethodReply written =
        Call("setDdcCiVcpFeature",
             addressed({{"vcpCode", EncodableValue(int32_t{0x10})}, {"value", EncodableValue(int32_t{37})}}));
    ASSERT_TRUE(std::holds_alternative<EncodableValue>(written)) << Failure("setDdcCiVcpFeature");
    const MethodReply read =
        Call("getDdcCiVcpFeature", addressed({{"vcpCode", EncodableValue(int32_t{0x10})}}));
    ASSERT_TRUE(std::holds_alternative<EncodableValue>(read));
    const EncodableValue& feature = std::get<EncodableValue>(read);
    EXPECT_EQ(*feature.find("currentValue"), EncodableValue(int32_t{37}));
    EXPECT_EQ(*feature.find("maximumValue"), EncodableValue(int32_t{100}));
    EXPECT_EQ(*feature.find("displayId"), EncodableValue(target));

    const MethodReply caps = Call("getDdcCiCapabilities", addressed({}));
    ASSERT_TRUE(std::holds_alternative<EncodableValue>(caps));
    const EncodableValue& parsed = std::get<EncodableValue>(caps);
    EXPECT_EQ(*parsed.find("mccsVersion"), EncodableValue("2.2"));
    EXPECT_EQ(*parsed.find("model"), EncodableValue("Stand-in"));
    EXPECT_EQ(parsed.find("vcpFeatures")->get<EncodableList>().size(), 12u);

    EXPECT_EQ(Failure("getDdcCiVcpFeature", addressed({{"vcpCode", EncodableValue(int32_t{0xDF})}})),
              "ddc_ci_read_failed: Unable to read DDC/CI VCP feature (Win32 error 3223725444)");

    // Failures the stand-in is told to make, as a monitor's bus makes them.
    _putenv("QELMOR_DXVA2_STAND_IN_FAIL=GetCapabilitiesStringLength=1460,SetVCPFeature:0x12");
    EXPECT_EQ(
        Failure("getDdcCiCapabilities", addressed({})),
        "ddc_ci_capabilities_failed: Unable to get DDC/CI capabilities string length (Win32 error 1460)");
    EXPECT_EQ(Failure("setDdcCiVcpFeature", addressed({{"vcpCode", EncodableValue(int32_t{0x12})},
                                                       {"value", EncodableValue(int32_t{1})}})),
              "ddc_ci_write_failed: Unable to set DDC/CI VCP feature (Win32 error 3223725442)");
    _putenv("QELMOR_DXVA2_STAND_IN_FAIL=");
    EXPECT_TRUE(std::holds_alternative<EncodableValue>(Call("getDdcCiCapabilities", addressed({}))));
}

TEST_F(PanelBridgeWine, RotationAndScale) {
    const int64_t target = LaneDisplays() >= 2 ? 24903871 : 259297668;
    EXPECT_EQ(Failure("setWindowsDisplayRotation", Map({{"displayId", EncodableValue(target)},
                                                        {"rotation", EncodableValue(int32_t{45})}})),
              "rotation_failed: Rotation must be one of 0, 90, 180, or 270");
    // The current orientation again: Wine accepts the mode change (it
    // reports success for orientation changes without applying them).
    const MethodReply same =
        Call("setWindowsDisplayRotation",
             Map({{"displayId", EncodableValue(target)}, {"rotation", EncodableValue(int32_t{0})}}));
    EXPECT_EQ(std::get_if<EncodableValue>(&same) ? *std::get_if<EncodableValue>(&same) : EncodableValue(),
              EncodableValue(true));
    // Wine answers ERROR_INVALID_PARAMETER to the undocumented scale query.
    EXPECT_EQ(Failure("setWindowsDisplayScale", Map({{"displayId", EncodableValue(target)},
                                                     {"scalePercent", EncodableValue(int32_t{100})}})),
              "scale_failed: Unable to read display scale");
    EXPECT_EQ(Failure("setWindowsDisplayScale", Map({{"displayId", EncodableValue(target)},
                                                     {"scalePercent", EncodableValue(int32_t{110})}})),
              "scale_failed: Unsupported display scale percentage");
}

// Wine registers its monitors with an empty hardware key (no EDID value), so
// each display's identity is its PnP id and its output. With an EDID planted
// in the first monitor's key through the real SetupAPI and registry, the
// identity comes from it, and the report decodes it.
TEST_F(PanelBridgeWine, IdentityComesFromTheEdidInTheMonitorsHardwareKey) {
    const auto identityOfFirst = [this] {
        const MethodReply reply = Call("getWindowsDisplayInfo");
        const auto* list = std::get_if<EncodableValue>(&reply);
        EXPECT_TRUE(list && list->is<EncodableList>() && !list->get<EncodableList>().empty());
        if (!list || !list->is<EncodableList>() || list->get<EncodableList>().empty()) return std::string();
        return list->get<EncodableList>().front().find("identity")->get<std::string>();
    };
    EXPECT_EQ(identityOfFirst(), LaneDisplays() == 1 ? "DEF:::" : "DEF:::@DISPLAY1");

    // The monitor of \\.\DISPLAY1's key, opened for writing.
    win::DisplayDevice monitor;
    ASSERT_TRUE(windows->displayConfig().EnumDisplayDevicesW(u"\\\\.\\DISPLAY1", 0, &monitor,
                                                             win::kEddGetDeviceInterfaceName));
    win::DeviceSetupApi& setup = windows->deviceSetup();
    const win::DeviceInfoSet set = setup.SetupDiGetClassDevsW(
        &win::kGuidDevinterfaceMonitor, nullptr, win::kDigcfPresent | win::kDigcfDeviceInterface);
    ASSERT_NE(set, win::kInvalidDeviceInfoSet);
    win::RegistryKey key = win::kInvalidRegistryKey;
    for (uint32_t i = 0; i < 16 && key == win::kInvalidRegistryKey; ++i) {
        win::DeviceInterfaceData data;
        if (!setup.SetupDiEnumDeviceInterfaces(set, nullptr, win::kGuidDevinterfaceMonitor, i, &data)) break;
        std::u16string path;
        win::DeviceInfoData device;
        ASSERT_TRUE(setup.SetupDiGetDeviceInterfaceDetailW(set, data, &path, &device));
        if (win::AsciiLower(path) == win::AsciiLower(monitor.DeviceID))
            key = setup.SetupDiOpenDevRegKey(set, device, win::kDicsFlagGlobal, 0, win::kDiregDev,
                                             win::kKeyRead | win::kKeySetValue);
    }
    ASSERT_TRUE(setup.SetupDiDestroyDeviceInfoList(set));
    ASSERT_NE(key, win::kInvalidRegistryKey) << "last error " << win::GetLastError();

    // GWD4140, serial 0x1234, "QLM-WINE-1" in the serial descriptor.
    std::vector<uint8_t> edid(128, 0);
    const uint8_t start[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x1E, 0xE4,
                             0x40, 0x41, 0x34, 0x12, 0,    0,    1,    33,   1,    4};
    std::copy(std::begin(start), std::end(start), edid.begin());
    const char serial[] = "QLM-WINE-1\n  ";
    edid[72 + 3] = 0xFF;
    std::copy(serial, serial + 13, edid.begin() + 72 + 5);
    uint8_t sum = 0;
    for (std::size_t i = 0; i < 127; ++i)
        sum = static_cast<uint8_t>(sum + edid[i]);
    edid[127] = static_cast<uint8_t>(0x100 - sum);
    ASSERT_EQ(windows->registry().RegSetValueExW(key, win::kEdidValueName, win::kRegBinary, edid.data(),
                                                 static_cast<uint32_t>(edid.size())),
              0);

    EXPECT_EQ(identityOfFirst(), "GWD:4140:00001234:QLM-WINE-1");
    const MethodReply report = Call("getDiagnosticReport");
    const auto* value = std::get_if<EncodableValue>(&report);
    ASSERT_NE(value, nullptr);
    const EncodableValue& first = value->find("displays")->get<EncodableList>().front();
    EXPECT_EQ(*first.find("edid")->find("serialText"), EncodableValue("QLM-WINE-1"));
    EXPECT_EQ(*first.find("edid")->find("checksumValid"), EncodableValue(true));

    EXPECT_EQ(windows->registry().RegDeleteValueW(key, win::kEdidValueName), 0);
    EXPECT_EQ(windows->registry().RegCloseKey(key), 0);
}

} // namespace
