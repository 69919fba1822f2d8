#pragma once

#include <QNetworkInformation>

#include <qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::testing {
struct DeviceUtilsTestApi;
}

namespace qelmor::app {

// What the running executable says about itself.
struct AppVersionData {
    std::string productVersion; // "<version>+<build number>", e.g. "1.1.3+100103"
    std::string productName;
    std::string internalName;
};

enum class ConnectivityKind { mobile, wifi, ethernet, vpn, bluetooth, other, none };

// App and device information for the settings page, the HTTP client and the
// feedback form.
class DeviceUtils {
public:
    using AppInfo = std::map<std::string, std::string>;

    // "version", "buildNumber", "appName", "packageName"; read once, then kept.
    static QCoro::Task<AppInfo> getAppInfo();
    // The version alone, e.g. "1.1.3".
    static QCoro::Task<std::string> getPackInfo();
    static QCoro::Task<std::string> getDeviceOsVersion();
    // The current connectivity kinds; throws when the platform cannot tell.
    static QCoro::Task<std::vector<ConnectivityKind>> getConnectivity();
    // True when getConnectivity lists mobile, wifi or ethernet; on the
    // platform's own reading also when Qt reports the Internet reachable or
    // has no way to tell (see networkVerdict).
    static QCoro::Task<bool> hasNetwork();
    // Where Qt's reading settles hasNetwork before the transport kinds: no
    // backend (a desktop without a network service) cannot tell, and
    // Online means the Internet is reachable whatever the medium (a USB
    // tether or a VPN Qt cannot classify). Both let a send go ahead, whose
    // own failure then says what went wrong. Otherwise the kinds decide.
    static std::optional<bool> networkVerdict(bool backendAvailable,
                                              QNetworkInformation::Reachability reachability);

    static AppInfo appInfoFrom(const AppVersionData& data);
    static bool isNetwork(const std::vector<ConnectivityKind>& kinds);
    static std::vector<ConnectivityKind> connectivityFrom(QNetworkInformation::Reachability reachability,
                                                          QNetworkInformation::TransportMedium medium);
    static std::string_view name(ConnectivityKind kind);

    // Seam: on Windows start-up installs the version resource of the running
    // executable, read through the platform layer (GetFileVersionInfoW).
    // Unset, the build's own version data answers.
    using VersionSource = std::function<AppVersionData()>;
    static void setVersionSource(VersionSource source);
    static AppVersionData buildVersionData();

private:
    // Replaces the platform's connectivity query (tests/support/device_utils_test_api.h).
    friend struct testing::DeviceUtilsTestApi;
    using ConnectivitySource = std::function<std::vector<ConnectivityKind>()>;
    static void setConnectivitySource(ConnectivitySource source);
};

} // namespace qelmor::app
