#include "plugins/display_tuner_plugin/display_tuner_plugin.h"

#include "engine/message_hub.h"
#include "platform/windows/sim/simulated_windows.h"
#include "plugins/common/display_id.h"
#include "tests/plugins/display_tuner_plugin/icc_builder.h"
#include "tests/plugins/display_tuner_plugin/probe_windows.h"

#include <gtest/gtest.h>

using namespace qelmor::engine;
using namespace qelmor::platform::windows;
using namespace qelmor::platform::windows::sim;
using qelmor::plugins::ComputeDisplayId;
using qelmor::plugins::display_tuner::DisplayTunerPlugin;
using qelmor::testing::descElement;
using qelmor::testing::IccProfileBuilder;
using qelmor::testing::mlucElement;
using qelmor::testing::ProbeWindows;

// Failure messages show values, not their bytes.
namespace qelmor::engine {
void PrintTo(const EncodableValue& value, std::ostream* out) {
    *out << describe(value);
}
} // namespace qelmor::engine

namespace {

const std::u16string kSystemProfile =
    u"C:\\Windows\\System32\\spool\\drivers\\color\\sRGB Color Space Profile.icm";
const std::u16string kUserProfile = u"C:\\Users\\maker\\Documents\\companion-v4.icc";
const int64_t kPanelId = ComputeDisplayId(u"\\\\.\\DISPLAY1");
const int64_t kCompanionId = ComputeDisplayId(u"\\\\.\\DISPLAY2");
const int64_t kDetachedId = ComputeDisplayId(u"\\\\.\\DISPLAY3");

// A monitor on output n, in its first listed mode; the first one is primary.
MonitorSpec monitor(std::string key, uint32_t output, std::vector<ModeSpec> modes,
                    std::optional<std::u16string> profile) {
    MonitorSpec spec;
    spec.hardwareId = std::u16string(key.begin(), key.end());
    spec.key = std::move(key);
    spec.output = output;
    spec.primary = output == 1;
    spec.modes = std::move(modes);
    spec.iccProfile = std::move(profile);
    return spec;
}

FailureRule failing(std::string operation, uint32_t lastError = kErrorGenFailure) {
    FailureRule rule;
    rule.operation = std::move(operation);
    rule.lastError = lastError;
    return rule;
}

FailureRule failingOnce(std::string operation) {
    FailureRule rule = failing(std::move(operation));
    rule.when = FailureRule::When::nth;
    rule.n = 1;
    return rule;
}

// A laptop panel with the system sRGB profile, the companion monitor with a
// v4 profile in the user's folder, and an output with nothing attached.
World tunerWorld() {
    World world;
    world.name = "tuner";
    world.monitors.push_back(
        monitor("LAP0001", 1, {{1920, 1080, 60, 32}, {1280, 720, 60, 32}}, kSystemProfile));
    world.monitors.back().internal = true;
    world.monitors.push_back(monitor("GWD4140", 2,
                                     {{2560, 1440, 60, 16},
                                      {2560, 1440, 60, 32}, // same triple at 32 bpp
                                      {1920, 1080, 0, 32},  // hardware default rate
                                      {1920, 1080, 60, 32}, // then the same triple as 60
                                      {2560, 1440, 144, 32},
                                      {1280, 720, 75, 32}},
                                     kUserProfile));
    world.adapter.outputCount = 3; // \\.\DISPLAY3 drives nothing
    world.files[kSystemProfile] = IccProfileBuilder().tag("desc", descElement("sRGB IEC61966-2.1")).build();
    IccProfileBuilder v4;
    v4.versionMajor = 4;
    v4.versionMinorAndFix = 0x30;
    v4.tag("desc", mlucElement(u"QELMOR Display P3 面板"));
    world.files[kUserProfile] = v4.build();
    return world;
}

EncodableValue args(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap map;
    for (const auto& [key, value] : entries)
        map.emplace(EncodableValue(key), value);
    return EncodableValue(map);
}

EncodableValue mode(double width, double height, double rate) {
    return args({{"width", EncodableValue(width)},
                 {"height", EncodableValue(height)},
                 {"refreshRate", EncodableValue(rate)}});
}

struct DisplayTunerChannel : ::testing::Test {
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    SimulatedWindows sim{tunerWorld()};
    ProbeWindows windows{sim};
    DisplayTunerPlugin plugin{hub.nativeMessenger(), windows};
    MethodChannel app{hub.appMessenger(), "display_tuner"};

    MethodReply call(const std::string& method, const EncodableValue& arguments = {}) {
        std::optional<MethodReply> reply;
        app.invokeMethod(method, arguments, [&](MethodReply r) { reply = std::move(r); });
        if (!reply) throw std::logic_error("no reply");
        return std::move(*reply);
    }

    EncodableValue value(const std::string& method, const EncodableValue& arguments = {}) {
        auto reply = call(method, arguments);
        if (auto* v = std::get_if<EncodableValue>(&reply)) return *v;
        if (auto* e = std::get_if<ErrorReply>(&reply)) ADD_FAILURE() << e->code << ": " << e->message;
        return {};
    }

    ErrorReply error(const std::string& method, const EncodableValue& arguments = {}) {
        auto reply = call(method, arguments);
        if (auto* e = std::get_if<ErrorReply>(&reply)) return *e;
        ADD_FAILURE() << method << " did not fail";
        return {};
    }

    CurrentMode companionMode() { return sim.snapshot().monitors[1].current; }
    void expectNoOpenHandles() {
        EXPECT_EQ(sim.openDeviceContexts(), 0u);
        EXPECT_EQ(sim.openFileHandles(), 0u);
    }
};

// The value under `key`, or null when the reply is no map or lacks the key.
EncodableValue field(const EncodableValue& map, const char* key) {
    const EncodableValue* value = map.find(key);
    return value == nullptr ? EncodableValue() : *value;
}

bool sameError(const ErrorReply& e, const char* code, const std::string& message) {
    return e.code == code && e.message == message;
}

// ---- Arguments, lookup and the method table --------------------------------

TEST_F(DisplayTunerChannel, ArgumentsAreCheckedBeforeTheDisplayIsLookedUp) {
    struct Case {
        const char* method;
        EncodableValue arguments;
        const char* code;
        const char* message;
    } cases[] = {
        {"getAvailableResolutions", args({{"displayId", EncodableValue("259297668")}}), "bad_args",
         "displayId is required"},
        {"getDisplayResolution", EncodableValue(EncodableList{EncodableValue(kPanelId)}), "bad_args",
         "displayId is required"},
        {"getDisplayColorProfile", EncodableValue(), "bad_args", "displayId is required"},
        {"getAvailableColorSpaces", args({{"displayId", EncodableValue(1.0)}}), "bad_args",
         "displayId is required"},
        {"setDisplayResolution",
         args({{"displayId", EncodableValue(kDetachedId)}, {"width", EncodableValue(int32_t{1920})}}),
         "bad_args", "displayId, width, and height are required"},
        {"setDisplayResolution",
         args({{"displayId", EncodableValue(kDetachedId)},
               {"width", EncodableValue(int32_t{0})},
               {"height", EncodableValue(int32_t{0})}}),
         "display_not_found", "No matching Windows display found"},
        {"getDisplayColorProfile", args({{"displayId", EncodableValue(kDetachedId)}}), "display_not_found",
         "No matching Windows display found"},
    };
    for (const auto& c : cases) {
        const ErrorReply e = error(c.method, c.arguments);
        EXPECT_TRUE(sameError(e, c.code, c.message)) << c.method << " -> " << e.code << ": " << e.message;
    }
    EXPECT_EQ(sim.callCount("ChangeDisplaySettingsExW"), 0u);
    EXPECT_EQ(sim.callCount("CreateDCW"), 0u);
}

TEST_F(DisplayTunerChannel, UnpluggedDisplayIsNotFoundAndIntegerWidthsBothWork) {
    // A 32-bit id addresses the same display as a 64-bit one.
    EXPECT_EQ(value("getDisplayResolution",
                    args({{"displayId", EncodableValue(static_cast<int32_t>(kCompanionId))}})),
              mode(2560, 1440, 60));
    ASSERT_TRUE(sim.unplugMonitor("GWD4140"));
    EXPECT_TRUE(
        sameError(error("getAvailableResolutions", args({{"displayId", EncodableValue(kCompanionId)}})),
                  "display_not_found", "No matching Windows display found"));
}

TEST_F(DisplayTunerChannel, OtherMethodsAreNotImplementedAndColorSpacesCannotBeSet) {
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(
        call("isRetinaDisplay", args({{"displayId", EncodableValue(kPanelId)}}))));
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(call("GetAvailableResolutions")));
    for (const EncodableValue& arguments :
         {EncodableValue(),
          args({{"displayId", EncodableValue(kPanelId)}, {"colorSpaceName", EncodableValue("P3")}}),
          EncodableValue(EncodableList{})})
        EXPECT_EQ(value("setDisplayColorSpace", arguments), EncodableValue(false));
}

// ---- Modes ------------------------------------------------------------------

TEST_F(DisplayTunerChannel, ModesAreListedInWindowsOrderWithDuplicatesCollapsed) {
    EXPECT_EQ(value("getAvailableResolutions", args({{"displayId", EncodableValue(kCompanionId)}})),
              EncodableValue(EncodableList{mode(2560, 1440, 60), mode(1920, 1080, 60), mode(2560, 1440, 144),
                                           mode(1280, 720, 75)}));
    EXPECT_EQ(value("getDisplayResolution", args({{"displayId", EncodableValue(kPanelId)}})),
              mode(1920, 1080, 60));
}

TEST_F(DisplayTunerChannel, ChangeRequestsSizeAndOnlyAPositiveRate) {
    struct Case {
        std::optional<EncodableValue> rate;
        uint32_t fields;
        uint32_t frequency; // as sent to Windows
    } cases[] = {
        {EncodableValue(59.94), 0x00580000u, 60}, {EncodableValue(int32_t{144}), 0x00580000u, 144},
        {std::nullopt, 0x00180000u, 60},          {EncodableValue(0.0), 0x00180000u, 60},
        {EncodableValue(-75.0), 0x00180000u, 60}, {EncodableValue("75"), 0x00180000u, 60},
    };
    for (const auto& c : cases) {
        EncodableMap arguments{{EncodableValue("displayId"), EncodableValue(kCompanionId)},
                               {EncodableValue("width"), EncodableValue(int64_t{2560})},
                               {EncodableValue("height"), EncodableValue(int32_t{1440})}};
        if (c.rate) arguments.emplace(EncodableValue("refreshRate"), *c.rate);
        EXPECT_EQ(value("setDisplayResolution", EncodableValue(arguments)), EncodableValue(true));
        ASSERT_FALSE(windows.modeChanges().empty());
        const auto& change = windows.modeChanges().back();
        EXPECT_EQ(change.flags, kCdsUpdateRegistry);
        EXPECT_EQ(change.mode.dmFields, c.fields);
        EXPECT_EQ(change.mode.dmPelsWidth, 2560u);
        EXPECT_EQ(change.mode.dmPelsHeight, 1440u);
        // Without a rate the record keeps the current mode's, which Windows ignores.
        EXPECT_EQ(change.mode.dmDisplayFrequency, c.frequency);
        // Back to 60 Hz for the next case.
        value("setDisplayResolution", args({{"displayId", EncodableValue(kCompanionId)},
                                            {"width", EncodableValue(int32_t{2560})},
                                            {"height", EncodableValue(int32_t{1440})},
                                            {"refreshRate", EncodableValue(60.0)}}));
    }
    EXPECT_EQ(sim.callCount("ChangeDisplaySettingsExW"), 2 * std::size(cases));
}

TEST_F(DisplayTunerChannel, RefusedChangesReportWhyAndLeaveTheModeAlone) {
    const auto request = [&](EncodableValue width, EncodableValue height) {
        return error("setDisplayResolution", args({{"displayId", EncodableValue(kCompanionId)},
                                                   {"width", width},
                                                   {"height", height},
                                                   {"refreshRate", EncodableValue(60.0)}}));
    };
    EXPECT_TRUE(sameError(request(EncodableValue(int32_t{0}), EncodableValue(int32_t{1440})),
                          "resolution_failed", "width and height must be positive"));
    EXPECT_TRUE(sameError(request(EncodableValue(int32_t{2560}), EncodableValue(int64_t{-1})),
                          "resolution_failed", "width and height must be positive"));
    EXPECT_EQ(sim.callCount("ChangeDisplaySettingsExW"), 0u);

    // Unlisted, and a width that only a 32-bit truncation would make 2560.
    EXPECT_TRUE(sameError(request(EncodableValue(int32_t{1000}), EncodableValue(int32_t{1000})),
                          "resolution_failed", "ChangeDisplaySettingsEx failed with code -2"));
    EXPECT_TRUE(sameError(request(EncodableValue((int64_t{1} << 32) + 2560), EncodableValue(int32_t{1440})),
                          "resolution_failed", "ChangeDisplaySettingsEx failed with code -2"));
    const CurrentMode state = companionMode();
    EXPECT_EQ(state.width, 2560u);
    EXPECT_EQ(state.height, 1440u);
    EXPECT_EQ(state.frequency, 60u);
}

TEST_F(DisplayTunerChannel, UnreadableCurrentSettingsCarryTheWin32Code) {
    // The lookup reads the panel's current mode (odd calls); the read after it fails.
    FailureRule afterLookup = failing("EnumDisplaySettingsExW");
    afterLookup.when = FailureRule::When::everyNth;
    afterLookup.n = 2;
    afterLookup.monitor = "LAP0001";
    sim.addFailure(afterLookup);
    const std::string message = "Unable to read current display settings (Win32 error 31)";
    EXPECT_TRUE(sameError(error("getDisplayResolution", args({{"displayId", EncodableValue(kPanelId)}})),
                          "display_settings_failed", message));
    EXPECT_TRUE(sameError(error("setDisplayResolution", args({{"displayId", EncodableValue(kPanelId)},
                                                              {"width", EncodableValue(int32_t{1280})},
                                                              {"height", EncodableValue(int32_t{720})}})),
                          "resolution_failed", message));
    // A display whose modes cannot be enumerated lists none.
    EXPECT_EQ(value("getAvailableResolutions", args({{"displayId", EncodableValue(kPanelId)}})),
              EncodableValue(EncodableList{}));
    EXPECT_EQ(sim.callCount("ChangeDisplaySettingsExW"), 0u);
}

// ---- Colour profile -----------------------------------------------------------

TEST_F(DisplayTunerChannel, SystemProfileIsReadAndOfferedAsTheOneColorSpace) {
    const EncodableValue profile =
        value("getDisplayColorProfile", args({{"displayId", EncodableValue(kPanelId)}}));
    const std::string path = "C:\\Windows\\System32\\spool\\drivers\\color\\sRGB Color Space Profile.icm";
    EXPECT_EQ(field(profile, "name"), EncodableValue("sRGB Color Space Profile"));
    EXPECT_EQ(field(profile, "description"), EncodableValue("sRGB IEC61966-2.1"));
    EXPECT_EQ(field(profile, "profileType"), EncodableValue("ICC 2.1.0 Display Profile"));
    EXPECT_EQ(field(profile, "iccProfilePath"), EncodableValue(path));
    EXPECT_EQ(field(profile, "isSystemProfile"), EncodableValue(true));
    EXPECT_EQ(field(profile, "isCustomProfile"), EncodableValue(false));
    EXPECT_EQ(field(profile, "isWideGamut"), EncodableValue(false));
    EXPECT_EQ(field(profile, "dataSize"),
              EncodableValue(static_cast<int64_t>(tunerWorld().files[kSystemProfile].size())));
    const double lastUpdated = field(profile, "lastUpdated").get<double>();
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(lastUpdated, now, 60.0);

    const EncodableValue spaces =
        value("getAvailableColorSpaces", args({{"displayId", EncodableValue(kPanelId)}}));
    ASSERT_EQ(spaces.get<EncodableList>().size(), 1u);
    const EncodableValue& space = spaces.get<EncodableList>()[0];
    EXPECT_EQ(space.get<EncodableMap>().size(), 7u);
    EXPECT_EQ(field(space, "isSupported"), EncodableValue(true));
    EXPECT_EQ(field(space, "iccProfilePath"), EncodableValue(path));
    EXPECT_EQ(sim.callCount("GetICMProfileW"), 2u); // one per call: the path fits MAX_PATH
    expectNoOpenHandles();
}

TEST_F(DisplayTunerChannel, UserV4ProfileWithUtf16Description) {
    const EncodableValue profile =
        value("getDisplayColorProfile", args({{"displayId", EncodableValue(kCompanionId)}}));
    EXPECT_EQ(field(profile, "description"), EncodableValue("QELMOR Display P3 面板"));
    EXPECT_EQ(field(profile, "name"), EncodableValue("companion-v4"));
    EXPECT_EQ(field(profile, "profileType"), EncodableValue("ICC 4.3.0 Display Profile"));
    EXPECT_EQ(field(profile, "isWideGamut"), EncodableValue(true));
    EXPECT_EQ(field(profile, "isCustomProfile"), EncodableValue(true));
    expectNoOpenHandles();
}

TEST_F(DisplayTunerChannel, PathLongerThanMaxPathIsReadWithALargerBuffer) {
    const std::u16string longPath = u"C:\\Users\\maker\\" + std::u16string(300, u'p') + u".icm";
    sim.mutate([&](World& world) {
        world.monitors[0].iccProfile = longPath;
        world.files[longPath] = IccProfileBuilder().build();
    });
    const EncodableValue profile =
        value("getDisplayColorProfile", args({{"displayId", EncodableValue(kPanelId)}}));
    EXPECT_EQ(field(profile, "fullProfilePath"),
              EncodableValue("C:\\Users\\maker\\" + std::string(300, 'p') + ".icm"));
    EXPECT_EQ(field(profile, "description"), EncodableValue(std::string(300, 'p')));
    EXPECT_EQ(sim.callCount("GetICMProfileW"), 2u);
    expectNoOpenHandles();
}

TEST_F(DisplayTunerChannel, NoProfilePathIsAnErrorAndNoColorSpace) {
    sim.mutate([](World& world) { world.monitors[0].iccProfile.reset(); });
    const ErrorReply e = error("getDisplayColorProfile", args({{"displayId", EncodableValue(kPanelId)}}));
    EXPECT_EQ(e.code, "color_profile_failed");
    EXPECT_EQ(e.message.rfind("Unable to get ICM profile path (Win32 error ", 0), 0u) << e.message;
    EXPECT_EQ(value("getAvailableColorSpaces", args({{"displayId", EncodableValue(kPanelId)}})),
              EncodableValue(EncodableList{}));

    sim.addFailure(failing("CreateDCW", kErrorAccessDenied));
    EXPECT_TRUE(
        sameError(error("getDisplayColorProfile", args({{"displayId", EncodableValue(kCompanionId)}})),
                  "color_profile_failed", "Unable to create display DC (Win32 error 5)"));
    expectNoOpenHandles();
}

// Each case leaves the file unread: the reply is built from the path alone.
TEST_F(DisplayTunerChannel, UnreadableProfileFilesGiveTheDefaults) {
    const auto expectDefaults = [&](const char* what) {
        const EncodableValue profile =
            value("getDisplayColorProfile", args({{"displayId", EncodableValue(kCompanionId)}}));
        EXPECT_EQ(field(profile, "description"), EncodableValue("companion-v4")) << what;
        EXPECT_EQ(field(profile, "profileType"), EncodableValue("ICC Display Profile")) << what;
        EXPECT_EQ(field(profile, "dataSize"), EncodableValue(int64_t{0})) << what;
        EXPECT_TRUE(field(profile, "creationDate").isNull()) << what;
        EXPECT_EQ(field(profile, "isWideGamut"), EncodableValue(false)) << what;
        expectNoOpenHandles();
    };
    windows.shortenReadsBy(1);
    expectDefaults("short read");
    windows.shortenReadsBy(0);

    windows.reportFileSize(0x4000001);
    expectDefaults("above 64 MiB");
    windows.reportFileSize(0x4000000); // exactly 64 MiB passes the size check; the read then comes up short
    expectDefaults("64 MiB declared, smaller file");
    windows.reportFileSize(-1);
    expectDefaults("negative size");
    windows.reportFileSize(std::nullopt);

    sim.addFailure(failingOnce("GetFileSizeEx"));
    expectDefaults("size query fails");
    sim.addFailure(failingOnce("ReadFile"));
    expectDefaults("read fails");

    sim.mutate([](World& world) {
        auto& bytes = world.files[kUserProfile];
        bytes.resize(100);
    });
    expectDefaults("100-byte file");
    sim.mutate([](World& world) { world.files.erase(kUserProfile); });
    expectDefaults("missing file");
}

} // namespace
