/*
 * Holds the display list and the selected display, and turns them into the values the page binds
 * to. The setters change state silently; announce then publishes the vendor ids and emits changed,
 * which makes the bound properties refresh. A periodic timer and the return to the resumed state
 * both emit checkDue, and readConfigHash supplies a signature to compare with the stored one.
 * Nothing here re-reads the list or compares signatures by itself; that is left to whoever handles
 * checkDue.
 */
#include "app/modules/system_display_settings/display_inventory.h"

#include "app/core/guarded.h"
#include "app/core/listed_displays.h"
#include "app/core/log.h"
#include "app/model/monitor_info.h"
#include "app/modules/system_display_settings/display_layout.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace qelmor::app {

namespace {

// Seventeen significant digits tell any two different doubles apart, so even the smallest change
// of a coordinate changes the signature.
std::string numberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

const char* lifecycleName(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::detached:
        return "detached";
    case AppLifecycleState::resumed:
        return "resumed";
    case AppLifecycleState::inactive:
        return "inactive";
    case AppLifecycleState::hidden:
        return "hidden";
    case AppLifecycleState::paused:
        break;
    }
    return "paused";
}

AppLifecycleState fromQtState(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        break;
    }
    return AppLifecycleState::paused;
}

} // namespace

DisplayInventory::DisplayInventory(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

void DisplayInventory::startChecks() {
    // The cast gives null when the running application object is not a QGuiApplication; the timer
    // is then the only trigger.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        lifecycleConnection_ =
            connect(application, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) { didChangeAppLifecycleState(fromQtState(state)); });
    }
    checkTimer_ = services_.scheduler.periodic(kCheckInterval, [this] { emit checkDue(); });
}

void DisplayInventory::stopChecks() {
    disconnect(lifecycleConnection_);
    checkTimer_.cancel();
}

void DisplayInventory::didChangeAppLifecycleState(AppLifecycleState state) {
    Log::info(std::string("应用生命周期状态变化: ") + lifecycleName(state));
    // Other states are only logged, so leaving the foreground triggers no check.
    if (state != AppLifecycleState::resumed) return;
    Log::info("应用从后台恢复，检查显示器配置是否有变化");
    emit checkDue();
}

QCoro::Task<std::string> DisplayInventory::readConfigHash() {
    try {
        const std::vector<DisplayInfo> list = co_await guarded(this, services_.readDisplayList());
        std::string joined;
        for (const DisplayInfo& display : list) {
            // One display gives text like "1-0-0-1920-1080-0-true", and "|" separates displays.
            // List order is part of the signature, so the same displays in another order count as
            // a change.
            if (!joined.empty()) joined += "|";
            joined += std::to_string(display.displayId) + "-" + numberText(display.x) + "-" +
                      numberText(display.y) + "-" + numberText(display.width) + "-" +
                      numberText(display.height) + "-" + std::to_string(display.rotation) + "-" +
                      (display.isMain ? "true" : "false");
        }
        // std::hash is only guaranteed to repeat its results within one run of the program, so
        // this value must not be stored and compared across runs.
        co_return std::to_string(std::hash<std::string>{}(joined));
    } catch (const std::exception& error) {
        Log::error(std::string("获取显示器配置哈希值失败: ") + error.what());
    }
    int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Two failures in the same millisecond must still differ: if the last signature was 5000 and
    // the clock still says 5000, this one becomes 5001. A clock set back is covered the same way.
    now = std::max(now, lastFailureSignature_ + 1);
    lastFailureSignature_ = now;
    co_return std::to_string(now);
}

std::vector<std::optional<int64_t>> DisplayInventory::vendorIds() const {
    std::vector<std::optional<int64_t>> vendors;
    for (const DisplayInfo& display : displays_)
        vendors.push_back(display.vendorId);
    return vendors;
}

void DisplayInventory::publish() {
    std::vector<std::optional<int64_t>> vendors = vendorIds();
    // The flag lets the first call through even for an empty list, which would otherwise equal the
    // initial empty ids. After that only the vendor ids, in list order, decide; a moved or resized
    // display alone publishes nothing.
    if (!published_ || vendors != publishedVendorIds_) {
        published_ = true;
        publishedVendorIds_ = vendors;
        services_.listedDisplays.publish(std::move(vendors));
    }
}

void DisplayInventory::announce() {
    // Runs before the signal, so the listed displays are already up to date when observers of
    // changed react.
    publish();
    emit changed();
}

bool DisplayInventory::chineseUi() const {
    // An empty function counts as a UI that is not Chinese, instead of throwing when called.
    return services_.isChineseUi && services_.isChineseUi();
}

// ---- for the page

QVariantList DisplayInventory::displaysForView() const {
    QVariantList list;
    const bool chinese = chineseUi();
    for (const DisplayInfo& display : displays_) {
        list.append(QVariantMap{
            {QStringLiteral("displayId"), QVariant::fromValue<qlonglong>(display.displayId)},
            {QStringLiteral("name"), QString::fromStdString(display.getDisplayName(chinese))},
            {QStringLiteral("isMain"), display.isMain},
            {QStringLiteral("isSelected"), selected_ && selected_->displayId == display.displayId},
            {QStringLiteral("isPortraitPanel"), display.isPortraitPanel()},
        });
    }
    return list;
}

QVariantMap DisplayInventory::selectedDisplayForView() const {
    if (!selected_) return {};
    return QVariantMap{
        {QStringLiteral("displayId"), QVariant::fromValue<qlonglong>(selected_->displayId)},
        {QStringLiteral("name"), QString::fromStdString(selected_->getDisplayName(chineseUi()))},
        {QStringLiteral("rotation"), selected_->rotation},
        {QStringLiteral("isMain"), selected_->isMain},
    };
}

QString DisplayInventory::selectedName() const {
    return selected_ ? QString::fromStdString(selected_->getDisplayName(chineseUi())) : QString();
}

QString DisplayInventory::rotationMode() const {
    // The order of the tests matters: no selection must be ruled out before the fields are read.
    if (!selected_) return QStringLiteral("hidden");
    // The portrait panel is never primary, so the two cases never meet.
    if (selected_->vendorId == kPortraitPanelVendorId && selected_->productId == kPortraitPanelProductId)
        return QStringLiteral("readOnly");
    if (selected_->isMain) return QStringLiteral("hidden");
    return QStringLiteral("selector");
}

QVariantList DisplayInventory::layoutRects(double width, double height) const {
    QVariantList rects;
    const std::optional<LayoutBounds> bounds = layoutBounds(displays_);
    if (!bounds) return rects;
    const LayoutPlacement placement = placeLayout(*bounds, width, height);
    // Built from displays_ in the same order, so view i and display i are the same display; the
    // loop below relies on this to join names and rectangles.
    const QVariantList views = displaysForView();
    for (qsizetype i = 0; i < views.size(); ++i) {
        const LayoutRect rect = placement.rectOf(displays_[static_cast<size_t>(i)]);
        QVariantMap tile = views[i].toMap();
        tile.insert(QStringLiteral("index"), static_cast<int>(i));
        tile.insert(QStringLiteral("x"), rect.left);
        tile.insert(QStringLiteral("y"), rect.top);
        tile.insert(QStringLiteral("width"), rect.width);
        tile.insert(QStringLiteral("height"), rect.height);
        rects.append(tile);
    }
    return rects;
}

int DisplayInventory::displayIndexAt(double width, double height, double x, double y) const {
    // Must be given the same area size as layoutRects, since both derive the scale and offsets
    // from it. A point outside all displays gives -1.
    const std::optional<size_t> index = displayAt(displays_, width, height, x, y);
    return index ? static_cast<int>(*index) : -1;
}

} // namespace qelmor::app
