// The Wine lane: the plug-in library as the runner loads it, on the real
// Win32 calls. Each reply is checked against what the same Win32 calls
// report when made directly, so the test holds for whatever displays and
// profile the X server and the Wine prefix provide.
#include "plugins/display_tuner_plugin/display_tuner_plugin_c_api.h"

#include "engine/message_hub.h"
#include "engine/method_channel.h"
#include "platform/windows/windows_api.h"
#include "plugins/common/display_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#if defined(QELMOR_HAVE_PANEL_BRIDGE)
// Declared by hand with C linkage so the name matches the library's export. The same macro guards
// the one test that calls it, so a build without that library still links.
extern "C" __declspec(dllimport) void PanelBridgePluginRegisterWithRegistrar(
    QelmorPluginRegistrarRef registrar);
#endif

using namespace qelmor::engine;
namespace win = qelmor::platform::windows;

// Failure messages show values, not their bytes.
namespace qelmor::engine {
// googletest finds this overload by argument-dependent lookup, so it has to live in the namespace
// of EncodableValue; in the unnamed namespace below it would be passed over.
void PrintTo(const EncodableValue& value, std::ostream* out) {
    *out << describe(value);
}
} // namespace qelmor::engine

namespace {

// Ties the GDI name the direct Win32 calls take to the id the channel calls take, so both sides of
// a comparison address one display.
struct AttachedOutput {
    std::u16string deviceName;
    int64_t displayId = 0;
};

// Members are built in the order they stand: the hub needs both task runners, and the registrar
// and the channel need the hub's messengers. None may move above what it is built from.
struct WineLane : ::testing::Test {
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    PluginRegistrar registrar{hub.nativeMessenger(), "display_tuner_plugin"};
    MethodChannel tuner{hub.appMessenger(), "display_tuner"};
    std::unique_ptr<win::WindowsApi> direct = win::CreateWindowsApi(win::Backend::win32);

    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to
    // dereference a null direct.
    void SetUp() override {
        ASSERT_NE(direct, nullptr);
        DisplayTunerPluginRegisterWithRegistrar(registrar.ref());
    }

    // Needs the reply to arrive before invokeMethod returns. The callback writes to a local by
    // reference, so a later reply would find it gone; an absent one throws instead of letting an
    // empty optional be read.
    MethodReply call(MethodChannel& channel, const std::string& method, const EncodableValue& arguments) {
        std::optional<MethodReply> reply;
        channel.invokeMethod(method, arguments, [&](MethodReply r) { reply = std::move(r); });
        if (!reply) throw std::logic_error("no reply");
        return std::move(*reply);
    }

    // An ErrorReply is recorded as a non-fatal failure and the caller carries on with a default
    // EncodableValue. A reply holding neither value nor error yields that default without a
    // failure of its own.
    EncodableValue value(const std::string& method, int64_t displayId) {
        const EncodableValue arguments(
            EncodableMap{{EncodableValue("displayId"), EncodableValue(displayId)}});
        MethodReply reply = call(tuner, method, arguments);
        if (auto* e = std::get_if<ErrorReply>(&reply))
            ADD_FAILURE() << method << ": " << e->code << ": " << e->message;
        auto* v = std::get_if<EncodableValue>(&reply);
        return v ? *v : EncodableValue();
    }

    std::vector<AttachedOutput> attachedOutputs() {
        std::vector<AttachedOutput> outputs;
        // Ends at the first index Win32 rejects. Outputs not attached to the desktop still use up
        // an index, so i is not a position in the returned list.
        for (uint32_t i = 0;; ++i) {
            win::DisplayDevice device;
            if (!direct->displayConfig().EnumDisplayDevicesW(nullptr, i, &device, 0)) break;
            if (device.StateFlags & win::kDisplayDeviceAttachedToDesktop)
                outputs.push_back({device.DeviceName, qelmor::plugins::ComputeDisplayId(device.DeviceName)});
        }
        return outputs;
    }
};

// Sizes and rates are doubles in the reply. A frequency of 0 becomes 60: 1920, 1080, 0 gives width
// 1920.0, height 1080.0 and refreshRate 60.0.
EncodableValue modeMap(uint32_t width, uint32_t height, uint32_t frequency) {
    return EncodableValue(
        EncodableMap{{EncodableValue("width"), EncodableValue(double(width))},
                     {EncodableValue("height"), EncodableValue(double(height))},
                     {EncodableValue("refreshRate"), EncodableValue(double(frequency ? frequency : 60))}});
}

TEST_F(WineLane, ModesAndCurrentModeAreWinesInWinesOrder) {
    const auto outputs = attachedOutputs();
    ASSERT_FALSE(outputs.empty());
    // The checks below loop over the outputs that were found, so a display that failed to come up
    // would go unnoticed without this count.
    if (const char* expected = std::getenv("QELMOR_WINE_DISPLAYS")) {
        EXPECT_EQ(outputs.size(), static_cast<size_t>(std::atoi(expected)));
    }
    for (const auto& output : outputs) {
        EncodableList expected;
        std::set<std::tuple<uint32_t, uint32_t, uint32_t>> seen;
        size_t enumerated = 0;
        for (uint32_t i = 0;; ++i, ++enumerated) {
            win::DevMode mode;
            if (!direct->displayConfig().EnumDisplaySettingsExW(output.deviceName.c_str(), i, &mode, 0))
                break;
            // The 60 is put in before duplicates are looked for, so 1920x1080 at 0 and at 60 count
            // as one mode, and the first enumerated keeps its place.
            const uint32_t rate = mode.dmDisplayFrequency ? mode.dmDisplayFrequency : 60;
            if (mode.dmPelsWidth && mode.dmPelsHeight &&
                seen.emplace(mode.dmPelsWidth, mode.dmPelsHeight, rate).second)
                expected.push_back(modeMap(mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency));
        }
        const EncodableValue listed = value("getAvailableResolutions", output.displayId);
        EXPECT_EQ(listed, EncodableValue(expected));
        EXPECT_FALSE(expected.empty());
        // Wine lists each size at several colour depths: the plug-in shows one.
        EXPECT_LT(expected.size(), enumerated);

        win::DevMode current;
        ASSERT_TRUE(direct->displayConfig().EnumDisplaySettingsExW(output.deviceName.c_str(),
                                                                   win::kEnumCurrentSettings, &current, 0));
        EXPECT_EQ(value("getDisplayResolution", output.displayId),
                  modeMap(current.dmPelsWidth, current.dmPelsHeight, current.dmDisplayFrequency));
    }
}

// Only changes that leave the desktop as it was: a size Wine does not list,
// and the current mode applied again.
TEST_F(WineLane, UnlistedModeIsRefusedWithWinesCodeAndNothingChanges) {
    const auto outputs = attachedOutputs();
    ASSERT_FALSE(outputs.empty());
    const EncodableValue before = value("getDisplayResolution", outputs[0].displayId);
    const auto request = [&](double width, double height) {
        return call(
            tuner, "setDisplayResolution",
            EncodableValue(EncodableMap{{EncodableValue("displayId"), EncodableValue(outputs[0].displayId)},
                                        {EncodableValue("width"), EncodableValue(int64_t(width))},
                                        {EncodableValue("height"), EncodableValue(int64_t(height))}}));
    };
    // -2 is the Win32 result DISP_CHANGE_BADMODE; it reaches the caller inside the message, under
    // the plug-in's own error code.
    const MethodReply refused = request(1000, 1000);
    const auto* error = std::get_if<ErrorReply>(&refused);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, "resolution_failed");
    EXPECT_EQ(error->message, "ChangeDisplaySettingsEx failed with code -2");
    EXPECT_EQ(value("getDisplayResolution", outputs[0].displayId), before);

    const MethodReply same =
        request(before.find("width")->get<double>(), before.find("height")->get<double>());
    // An error reply becomes a default value here, so it fails the comparison instead of
    // dereferencing a null pointer.
    EXPECT_EQ(std::get_if<EncodableValue>(&same) ? *std::get_if<EncodableValue>(&same) : EncodableValue(),
              EncodableValue(true));
    EXPECT_EQ(value("getDisplayResolution", outputs[0].displayId), before);
}

TEST_F(WineLane, ProfileOfThePrimaryDisplayIsParsedFromWinesFile) {
    const auto outputs = attachedOutputs();
    ASSERT_FALSE(outputs.empty());
    const EncodableValue profile = value("getDisplayColorProfile", outputs[0].displayId);
    ASSERT_TRUE(profile.is<EncodableMap>());
    const std::string path = profile.find("fullProfilePath")->get<std::string>();

    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // An ICC profile starts with a 128-byte header and a 4-byte tag count, 132 bytes in all; the
    // fixed offsets read below lie within it.
    ASSERT_GE(bytes.size(), 132u);
    const std::string classSignature(bytes.begin() + 12, bytes.begin() + 16);
    const std::string colorSpace(bytes.begin() + 16, bytes.begin() + 20);
    ASSERT_EQ(classSignature, "mntr");
    ASSERT_EQ(colorSpace, "RGB ");
    // Byte 8 is the major version; byte 9 holds the minor version in its high half and the bug-fix
    // version in its low half. Bytes 0x02 and 0x10 give 2.1.0.
    const std::string version = std::to_string(bytes[8]) + "." + std::to_string(bytes[9] >> 4) + "." +
                                std::to_string(bytes[9] & 0x0F);

    EXPECT_EQ(*profile.find("deviceClass"), EncodableValue("Display"));
    EXPECT_EQ(*profile.find("model"), EncodableValue("RGB"));
    EXPECT_EQ(*profile.find("profileType"), EncodableValue("ICC " + version + " Display Profile"));
    EXPECT_EQ(*profile.find("dataSize"), EncodableValue(static_cast<int64_t>(bytes.size())));
    EXPECT_EQ(*profile.find("isSystemProfile"), EncodableValue(true));
    // The description came from the profile's own tag: its text is in the file.
    const std::string description = profile.find("description")->get<std::string>();
    // std::search finds an empty needle at the start of any range, so without this check a missing
    // description would pass the next one.
    ASSERT_FALSE(description.empty());
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), description.begin(), description.end()), bytes.end())
        << description;

    const EncodableValue spaces = value("getAvailableColorSpaces", outputs[0].displayId);
    ASSERT_EQ(spaces.get<EncodableList>().size(), 1u);
    EXPECT_EQ(*spaces.get<EncodableList>()[0].find("iccProfilePath"), EncodableValue(path));
}

#if defined(QELMOR_HAVE_PANEL_BRIDGE)
TEST_F(WineLane, DisplayIdsAddressTheSameDisplaysAsPanelBridge) {
    PanelBridgePluginRegisterWithRegistrar(registrar.ref());
    MethodChannel bridge{hub.appMessenger(), "panel_bridge/display"};
    const MethodReply reply = call(bridge, "getWindowsDisplayInfo", EncodableValue());
    const auto* displays = std::get_if<EncodableValue>(&reply);
    ASSERT_NE(displays, nullptr);
    const auto outputs = attachedOutputs();
    // The lists are compared by position, so equal sizes are settled first; the loop then also
    // requires both sides to list the displays in the same order.
    ASSERT_EQ(displays->get<EncodableList>().size(), outputs.size());
    for (size_t i = 0; i < outputs.size(); ++i) {
        const EncodableValue& display = displays->get<EncodableList>()[i];
        EXPECT_EQ(*display.find("displayId"), EncodableValue(outputs[i].displayId));
        // The id panel_bridge gives addresses the display of that size here.
        const EncodableValue mode = value("getDisplayResolution", display.find("displayId")->get<int64_t>());
        EXPECT_EQ(*mode.find("width"), *display.find("width"));
        EXPECT_EQ(*mode.find("height"), *display.find("height"));
    }
}
#endif

} // namespace
