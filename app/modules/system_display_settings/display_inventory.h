#pragma once

#include "app/core/scheduler.h"
#include "app/core/timing.h"
#include "app/model/display_info.h"
#include "app/modules/system_display_settings/display_catalogue.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

class ListedDisplays;

// The application life-cycle states the UI framework reports, in their order.
enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };

// The one Windows display list of the app and the display chosen in it: what
// every page shows, published to the rest of the app (the navigation) when
// its displays change, and checked every 3 s and on resume (checkDue).
class DisplayInventory : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QVariantList displays READ displaysForView NOTIFY changed)
    Q_PROPERTY(QVariantMap selectedDisplay READ selectedDisplayForView NOTIFY changed)
    Q_PROPERTY(QString rotationMode READ rotationMode NOTIFY changed)
public:
    static constexpr Milliseconds kCheckInterval = timing::kDisplayConfigurationCheck;

    using ListReader = std::function<QCoro::Task<std::vector<DisplayInfo>>()>;
    struct Services {
        ListReader readDisplayList;
        Scheduler& scheduler;
        ListedDisplays& listedDisplays;
        // The UI shows Chinese (display names).
        std::function<bool()> isChineseUi;
    };

    explicit DisplayInventory(Services services, QObject* parent = nullptr);

    void startChecks();
    void stopChecks();
    void didChangeAppLifecycleState(AppLifecycleState state);

    QCoro::Task<std::vector<DisplayInfo>> read() { return services_.readDisplayList(); }
    // A signature of the list Windows reports now; a failed read always counts as a change.
    QCoro::Task<std::string> readConfigHash();

    const std::vector<DisplayInfo>& displays() const { return displays_; }
    void setDisplays(std::vector<DisplayInfo> displays) { displays_ = std::move(displays); }
    const std::optional<DisplayInfo>& selected() const { return selected_; }
    void setSelected(std::optional<DisplayInfo> display) { selected_ = std::move(display); }
    bool isLoading() const { return isLoading_; }
    void setLoading(bool loading) { isLoading_ = loading; }
    const std::optional<std::string>& configHash() const { return configHash_; }
    void setConfigHash(std::string hash) { configHash_ = std::move(hash); }

    // The vendor id of every listed display (the navigation's portrait-panel rule).
    std::vector<std::optional<int64_t>> vendorIds() const;
    // Publishes the list when its displays changed since last published.
    void publish();
    // Publishes, then tells observers.
    void announce();

    bool chineseUi() const;
    NameContext nameContext() const { return NameContext{selected_, chineseUi()}; }

    // ---- for the page
    QVariantList displaysForView() const;
    QVariantMap selectedDisplayForView() const;
    QString selectedName() const;
    // "selector", "readOnly" (the portrait panel) or "hidden" (the primary display).
    QString rotationMode() const;
    QVariantList layoutRects(double width, double height) const;
    int displayIndexAt(double width, double height, double x, double y) const;

signals:
    void changed();
    void checkDue();

private:
    Services services_;
    std::vector<DisplayInfo> displays_;
    std::optional<DisplayInfo> selected_;
    bool isLoading_ = true;
    std::optional<std::string> configHash_;
    std::vector<std::optional<int64_t>> publishedVendorIds_;
    bool published_ = false;
    // A failed list read must always count as a change, even twice in one millisecond.
    int64_t lastFailureSignature_ = 0;
    TimerHandle checkTimer_;
    QMetaObject::Connection lifecycleConnection_;
};

} // namespace qelmor::app
