#include "app/core/device_utils.h"
#include "tests/support/device_utils_test_api.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace qelmor::app;
using qelmor::testing::watch;
using Kind = ConnectivityKind;

namespace {

struct Device : ::testing::Test {
    void TearDown() override {
        qelmor::testing::DeviceUtilsTestApi::setConnectivitySource({});
        DeviceUtils::setVersionSource({});
    }
};

TEST_F(Device, OnlyMobileWifiOrEthernetCountAsNetwork) {
    struct Case {
        std::vector<Kind> kinds;
        bool network;
    };
    const std::vector<Case> cases{
        {{Kind::vpn}, false},
        {{Kind::bluetooth}, false},
        {{Kind::none}, false},
        {{Kind::other}, false},
        {{}, false},
        {{Kind::wifi}, true},
        {{Kind::mobile}, true},
        {{Kind::vpn, Kind::ethernet}, true},
    };
    for (const Case& c : cases) {
        qelmor::testing::DeviceUtilsTestApi::setConnectivitySource([kinds = c.kinds] { return kinds; });
        EXPECT_EQ(watch(DeviceUtils::hasNetwork())->result(), c.network) << c.kinds.size();
    }
}

TEST_F(Device, FailingConnectivityQueryReachesTheCaller) {
    qelmor::testing::DeviceUtilsTestApi::setConnectivitySource(
        []() -> std::vector<Kind> { throw std::runtime_error("no backend"); });
    EXPECT_THROW(watch(DeviceUtils::hasNetwork())->result(), std::runtime_error);
}

TEST_F(Device, PlatformReportsMapToConnectivityKinds) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    struct Case {
        R reachability;
        M medium;
        Kind kind;
    };
    for (const Case& c :
         {Case{R::Online, M::Ethernet, Kind::ethernet}, Case{R::Site, M::WiFi, Kind::wifi},
          Case{R::Online, M::Cellular, Kind::mobile}, Case{R::Online, M::Bluetooth, Kind::bluetooth},
          Case{R::Unknown, M::Unknown, Kind::other}, Case{R::Disconnected, M::WiFi, Kind::none}}) {
        EXPECT_EQ(DeviceUtils::connectivityFrom(c.reachability, c.medium), std::vector<Kind>{c.kind})
            << DeviceUtils::name(c.kind);
    }
}

TEST_F(Device, QtsReadingDecidesOnlyWhereItCannotTellOrSaysOnline) {
    using R = QNetworkInformation::Reachability;
    struct Case {
        bool backend;
        R reachability;
        std::optional<bool> verdict;
    };
    for (const Case& c :
         {Case{false, R::Unknown, true}, Case{true, R::Online, true}, Case{true, R::Unknown, {}},
          Case{true, R::Site, {}}, Case{true, R::Local, {}}, Case{true, R::Disconnected, {}}}) {
        EXPECT_EQ(DeviceUtils::networkVerdict(c.backend, c.reachability), c.verdict)
            << c.backend << " " << static_cast<int>(c.reachability);
    }
}

TEST_F(Device, AppInfoSplitsTheProductVersionAtItsFirstPlus) {
    using Info = DeviceUtils::AppInfo;
    EXPECT_EQ(DeviceUtils::appInfoFrom({"1.1.3+100103", "QELMOR", "QELMOR"}),
              (Info{{"version", "1.1.3"},
                    {"buildNumber", "100103"},
                    {"appName", "QELMOR"},
                    {"packageName", "QELMOR"}}));
    EXPECT_EQ(DeviceUtils::appInfoFrom({"2.0.0", "QELMOR", "qelmor"}).at("buildNumber"), "");
    EXPECT_EQ(DeviceUtils::appInfoFrom({"2.0.0+7+8", "QELMOR", "qelmor"}).at("buildNumber"), "7+8");

    // Without a version resource the build's own version answers.
    const Info built = watch(DeviceUtils::getAppInfo())->result();
    EXPECT_EQ(built, DeviceUtils::appInfoFrom(DeviceUtils::buildVersionData()));
    EXPECT_EQ(built.at("appName"), "QELMOR");
    EXPECT_EQ(watch(DeviceUtils::getPackInfo())->result(), built.at("version"));

    DeviceUtils::setVersionSource([] { return AppVersionData{"9.8.7+6", "QELMOR", "QELMOR"}; });
    EXPECT_EQ(watch(DeviceUtils::getPackInfo())->result(), "9.8.7");
}

TEST_F(Device, OsVersionIsUnknown) {
    EXPECT_EQ(watch(DeviceUtils::getDeviceOsVersion())->result(), "unknown");
}

} // namespace
