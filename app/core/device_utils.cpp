/*
 * Answers what the app is called, which version it is and whether the machine has a network.
 * Version data comes from an installed source or the build's own values and is cached after the
 * first read. Connectivity comes from an installed source or from Qt's network information, whose
 * reachability and medium are mapped to the app's own kinds. hasNetwork first tries for a quick
 * verdict and looks at the kinds only when there is none.
 */
#include "app/core/device_utils.h"

#include <optional>
#include <stdexcept>

namespace qelmor::app {

namespace {
DeviceUtils::VersionSource g_versionSource;
std::function<std::vector<ConnectivityKind>()> g_connectivitySource;
std::optional<DeviceUtils::AppInfo> g_appInfo;

// Loads a backend on first need. One that reports both reachability and medium is preferred, and
// the default one is the fallback; the result is nullptr when neither can be loaded.
const QNetworkInformation* networkInformation() {
    if (QNetworkInformation::instance() == nullptr) {
        const auto features = QNetworkInformation::Features(QNetworkInformation::Feature::Reachability) |
                              QNetworkInformation::Feature::TransportMedium;
        if (!QNetworkInformation::loadBackendByFeatures(features)) QNetworkInformation::loadDefaultBackend();
    }
    return QNetworkInformation::instance();
}

std::vector<ConnectivityKind> platformConnectivity() {
    const QNetworkInformation* information = networkInformation();
    if (information == nullptr) throw std::runtime_error("no network information backend is available");
    return DeviceUtils::connectivityFrom(information->reachability(), information->transportMedium());
}
} // namespace

AppVersionData DeviceUtils::buildVersionData() {
    return {QELMOR_VERSION_STRING, "QELMOR", "QELMOR"};
}

void DeviceUtils::setVersionSource(VersionSource source) {
    g_versionSource = std::move(source);
    // Drops the cached info, or getAppInfo would go on returning the data of the previous source.
    g_appInfo.reset();
}

void DeviceUtils::setConnectivitySource(ConnectivitySource source) {
    g_connectivitySource = std::move(source);
}

// Splits the version at its first plus sign: "1.4.2+57" gives version "1.4.2" and buildNumber
// "57". Without a plus the whole text is the version and buildNumber is empty.
DeviceUtils::AppInfo DeviceUtils::appInfoFrom(const AppVersionData& data) {
    const size_t plus = data.productVersion.find('+');
    const bool hasBuild = plus != std::string::npos;
    return {
        {"version", hasBuild ? data.productVersion.substr(0, plus) : data.productVersion},
        {"buildNumber", hasBuild ? data.productVersion.substr(plus + 1) : std::string()},
        {"appName", data.productName},
        {"packageName", data.internalName},
    };
}

QCoro::Task<DeviceUtils::AppInfo> DeviceUtils::getAppInfo() {
    if (!g_appInfo) g_appInfo = appInfoFrom(g_versionSource ? g_versionSource() : buildVersionData());
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    co_return AppInfo(*g_appInfo);
}

QCoro::Task<std::string> DeviceUtils::getPackInfo() {
    const AppInfo info = co_await getAppInfo();
    // at() finds the key because appInfoFrom writes "version" in both cases.
    co_return info.at("version");
}

QCoro::Task<std::string> DeviceUtils::getDeviceOsVersion() {
    co_return "unknown";
}

std::vector<ConnectivityKind> DeviceUtils::connectivityFrom(QNetworkInformation::Reachability reachability,
                                                            QNetworkInformation::TransportMedium medium) {
    using Medium = QNetworkInformation::TransportMedium;
    // Tested before the medium, so a disconnected machine reports none even if a medium is still
    // named.
    if (reachability == QNetworkInformation::Reachability::Disconnected) return {ConnectivityKind::none};
    switch (medium) {
    case Medium::Ethernet:
        return {ConnectivityKind::ethernet};
    case Medium::WiFi:
        return {ConnectivityKind::wifi};
    case Medium::Cellular:
        return {ConnectivityKind::mobile};
    case Medium::Bluetooth:
        return {ConnectivityKind::bluetooth};
    case Medium::Unknown:
        break;
    }
    return {ConnectivityKind::other};
}

QCoro::Task<std::vector<ConnectivityKind>> DeviceUtils::getConnectivity() {
    co_return g_connectivitySource ? g_connectivitySource() : platformConnectivity();
}

// Only mobile, wifi and ethernet count. A list of just vpn, bluetooth or other gives false, as
// does an empty one.
bool DeviceUtils::isNetwork(const std::vector<ConnectivityKind>& kinds) {
    for (ConnectivityKind kind : kinds) {
        if (kind == ConnectivityKind::mobile || kind == ConnectivityKind::wifi ||
            kind == ConnectivityKind::ethernet)
            return true;
    }
    return false;
}

// Returns true when the answer is already settled, and nullopt when the connection kinds must
// decide. An online machine with an unknown medium needs this, since its kind would be other,
// which isNetwork does not count. Without a backend the network is assumed to be there.
std::optional<bool> DeviceUtils::networkVerdict(bool backendAvailable,
                                                QNetworkInformation::Reachability reachability) {
    if (!backendAvailable || reachability == QNetworkInformation::Reachability::Online) return true;
    return std::nullopt;
}

QCoro::Task<bool> DeviceUtils::hasNetwork() {
    // An installed source skips the verdict and is judged by its kinds alone. With Qt, a machine
    // that is not fully online but on WiFi still gives true through isNetwork, while a
    // disconnected one gives false.
    if (!g_connectivitySource) {
        const QNetworkInformation* information = networkInformation();
        const std::optional<bool> verdict = networkVerdict(
            information != nullptr, information != nullptr ? information->reachability()
                                                           : QNetworkInformation::Reachability::Unknown);
        if (verdict) co_return *verdict;
    }
    const std::vector<ConnectivityKind> kinds = co_await getConnectivity();
    co_return isNetwork(kinds);
}

std::string_view DeviceUtils::name(ConnectivityKind kind) {
    switch (kind) {
    case ConnectivityKind::mobile:
        return "mobile";
    case ConnectivityKind::wifi:
        return "wifi";
    case ConnectivityKind::ethernet:
        return "ethernet";
    case ConnectivityKind::vpn:
        return "vpn";
    case ConnectivityKind::bluetooth:
        return "bluetooth";
    case ConnectivityKind::other:
        return "other";
    case ConnectivityKind::none:
        return "none";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind lacks a name.
    return "other";
}

} // namespace qelmor::app
