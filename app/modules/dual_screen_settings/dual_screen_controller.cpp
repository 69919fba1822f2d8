/*
 * Reads and writes the companion monitor's dual-screen mode and top-screen rotation over DDC/CI
 * and holds the values the page shows. The display target decides which companion is shown, and
 * its changed signal starts a new read when that becomes another one. Reads and writes first pass
 * reachable(), then call the display API, and store a result if it still belongs to the monitor in
 * question. Taps go through tapTarget(), which refuses them while a read runs or the values came
 * from another monitor. readFrom_, readingFor_ and readGeneration_ carry this bookkeeping between
 * the coroutines.
 */
#include "app/modules/dual_screen_settings/dual_screen_controller.h"

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/method_channel_client.h"
#include "app/core/tasks.h"
#include "contracts/monitor_models.h"
#include "contracts/panel_bridge_display.h"

#include <QPointer>
#include <QVariantMap>

namespace qelmor::app {

DualScreenController::DualScreenController(PanelBridgeDisplayApi& displayApi, QObject* parent)
    : DualScreenController(displayApi, std::make_unique<NoDisplayInventory>(), parent) {}

// The displays pointer must not be null, since it is dereferenced here. Members are initialised in
// declaration order, so ownedDisplays_ has to stay declared before displays_, or the reference
// would be bound through an empty pointer.
DualScreenController::DualScreenController(PanelBridgeDisplayApi& displayApi,
                                           std::unique_ptr<OsdDisplayTarget> displays, QObject* parent)
    : Controller(parent), displayApi_(displayApi), ownedDisplays_(std::move(displays)),
      displays_(*ownedDisplays_) {}

// Borrows the target: ownedDisplays_ stays empty, so the caller must keep displays alive as long
// as this controller.
DualScreenController::DualScreenController(PanelBridgeDisplayApi& displayApi, OsdDisplayTarget& displays,
                                           QObject* parent)
    : Controller(parent), displayApi_(displayApi), displays_(displays) {}

// Connects before the first read, so a companion that changes while that read is suspended is
// noticed.
void DualScreenController::onInit() {
    followDisplays();
    spawn(syncSettingsFromDevice(), "DualScreenController.syncSettingsFromDevice");
}

namespace {

namespace osd = contracts::osd_settings;
namespace models = contracts::monitor_models;

// A reading the monitor should not give (or none) leaves the field as it was.
std::optional<DualScreenMode> dualScreenModeOf(std::optional<int64_t> value) {
    // A missing reply and a code the conversion rejects both end as nullopt, which the sync turns
    // into modeKnown_ false.
    return value ? osd::DualScreenModeFromDevice(*value) : std::nullopt;
}

std::optional<ScreenRotation> screenRotationOf(std::optional<int64_t> value) {
    return value ? osd::ScreenRotationFromDevice(*value) : std::nullopt;
}

std::string monitorText(std::optional<int64_t> displayId) {
    return displayId ? std::to_string(*displayId) : std::string("(by model)");
}

} // namespace

// ---- which companion

std::optional<int64_t> DualScreenController::idOf(const std::optional<OsdDisplay>& display) {
    return display ? std::optional<int64_t>(display->displayId) : std::nullopt;
}

// monitorItems(), shownMonitorIndex() and chooseMonitor() index into this list, so a filter or
// sort added here affects all three.
std::vector<OsdDisplay> DualScreenController::companions() const {
    std::vector<OsdDisplay> found;
    if (!displays_.inventoryAvailable()) return found;
    for (OsdDisplay& display : displays_.displays())
        if (models::kCompanion.matches(display.vendorId, display.productId))
            found.push_back(std::move(display));
    return found;
}

// With companions 5 and 7 listed in that order, a selection of 7 gives 7, while a selection of 2,
// or none, gives 5.
std::optional<OsdDisplay> DualScreenController::shownCompanion() const {
    const std::vector<OsdDisplay> listed = companions();
    if (listed.empty()) return std::nullopt;
    if (const std::optional<OsdDisplay> selected = displays_.selectedDisplay()) {
        for (const OsdDisplay& display : listed)
            if (display.displayId == selected->displayId) return display;
    }
    return listed.front();
}

// The value of an item is its position in companions(), not a display id; chooseMonitor() takes
// that position back.
QVariantList DualScreenController::monitorItems() const {
    QVariantList items;
    const std::vector<OsdDisplay> listed = companions();
    for (size_t i = 0; i < listed.size(); ++i)
        items.append(QVariantMap{{QStringLiteral("value"), static_cast<int>(i)},
                                 {QStringLiteral("text"), QString::fromStdString(listed[i].displayName)}});
    return items;
}

int DualScreenController::shownMonitorIndex() const {
    const std::vector<OsdDisplay> listed = companions();
    const std::optional<int64_t> shown = idOf(shownCompanion());
    for (size_t i = 0; i < listed.size(); ++i)
        if (shown && listed[i].displayId == *shown) return static_cast<int>(i);
    return -1;
}

// Ignores the entry already shown and an index the current list does not have. No value changes
// here: followDisplays() starts the re-read once the target reports the new selection.
void DualScreenController::chooseMonitor(int index) {
    const std::vector<OsdDisplay> listed = companions();
    if (index < 0 || index >= static_cast<int>(listed.size()) || index == shownMonitorIndex()) return;
    displays_.selectDisplay(listed[static_cast<size_t>(index)].displayId);
}

void DualScreenController::followDisplays() {
    connect(&displays_, &OsdDisplayTarget::changed, this, [this] {
        // Another companion shown (chosen, or the shown one unplugged): its own values, read afresh.
        const std::optional<int64_t> shown = idOf(shownCompanion());
        // Compared with readingFor_, not readFrom_, so repeated signals during a read start no
        // second one for the same monitor. If 5 is being read and 7 becomes the shown one, a read
        // of 7 starts. Generation 0 means the first read has not begun.
        if (readGeneration_ > 0 && shown != readingFor_)
            spawn(syncSettingsFromDevice(), "DualScreenController.syncSettingsFromDevice");
        // The inventory changes often; the page only needs to hear of its companions.
        std::vector<OsdDisplay> listed = companions();
        // A new selection among the same companions returns here, yet the page still hears of it,
        // because the read started above calls update().
        if (listed == companionsShown_) return;
        companionsShown_ = std::move(listed);
        update();
    });
}

// ---- reads

QCoro::Task<void> DualScreenController::syncSettingsFromDevice() {
    const std::optional<int64_t> target = idOf(shownCompanion());
    // If read 1 for monitor 5 is pending when read 2 for monitor 7 starts, read 1 later finds 1 !=
    // 2 and drops its results. readsRunning_ goes from 2 to 1 to 0, so isReading() holds until
    // both have ended.
    const uint64_t generation = ++readGeneration_;
    readingFor_ = target;
    ++readsRunning_;
    update();
    std::string failure;
    try {
        const bool reached = co_await guarded(this, reachable(target));
        // With an id, a miss says that this monitor is gone, not that no companion exists, so the
        // flag is left alone.
        if (!reached && !target) companionAbsent_ = true;
        // Both reads start before either is awaited.
        std::optional<DualScreenMode> readMode;
        std::optional<ScreenRotation> readRotation;
        if (reached) {
            // A QCoro task starts running when it is created, which lets the two requests overlap.
            QCoro::Task<std::optional<DualScreenMode>> mode = getDualScreenMode(target);
            QCoro::Task<std::optional<ScreenRotation>> rotation = getScreenRotation(target);
            readMode = co_await guarded(this, std::move(mode));
            readRotation = co_await guarded(this, std::move(rotation));
        }
        // A later read (another monitor chosen meanwhile) owns the fields.
        if (generation == readGeneration_) {
            if (readMode) dualScreenMode_ = *readMode;
            if (readRotation) screenRotation_ = *readRotation;
            // A failed reading clears the flag but keeps the old enum value, so the flag has to be
            // checked before the value is shown as current.
            modeKnown_ = readMode.has_value();
            rotationKnown_ = readRotation.has_value();
            // If the new monitor was not reached, readFrom_ stays on the earlier one and
            // tapTarget() goes on refusing taps.
            if (reached) readFrom_ = target;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) Log::error("Windows DDC/CI dual screen sync failed: " + failure);
    // Placed after the catch so a read that threw also lowers the count; a count stuck above zero
    // would block taps for good.
    --readsRunning_;
    update();
}

QCoro::Task<std::optional<DualScreenMode>>
DualScreenController::getDualScreenMode(std::optional<int64_t> displayId) {
    std::string failure;
    try {
        const std::optional<int64_t> value = co_await displayApi_.getDdcCiDualScreenMode(displayId);
        // Any reply shows that a companion answered, even if its value is then rejected.
        companionAbsent_ = false;
        co_return dualScreenModeOf(value);
    } catch (const ChannelError& e) {
        failure = e.what();
        // Asked by model, no display answered: no companion is attached.
        if (!displayId && e.code() == contracts::panel_bridge_display::error::kDisplayNotFound)
            companionAbsent_ = true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("Windows DDC/CI read dual screen mode failed: " + failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<ScreenRotation>>
DualScreenController::getScreenRotation(std::optional<int64_t> displayId) {
    std::string failure;
    try {
        co_return screenRotationOf(co_await displayApi_.getDdcCiScreenRotationMode(displayId));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("Windows DDC/CI read screen rotation mode failed: " + failure);
    co_return std::nullopt;
}

// ---- writes

QCoro::Task<bool> DualScreenController::reachable(std::optional<int64_t> displayId) {
    // The plug-in takes the first companion for a displayId gone since, and
    // the first secondary display when no companion is listed: neither is
    // the monitor the page names.
    const std::vector<ReplyMap> listed = co_await displayApi_.getDisplayInfo();
    namespace key = contracts::panel_bridge_display::key;
    // A missing key gives nullopt, which cannot equal a requested id, as displayId holds a value
    // where the two are compared.
    auto integer = [](const ReplyMap& map, const char* name) {
        const auto found = map.find(name);
        return found == map.end() ? std::nullopt : found->second.asInteger();
    };
    bool anotherSecondary = false;
    for (const ReplyMap& display : listed) {
        if (displayId) {
            if (integer(display, key::kDisplayId) == displayId) co_return true;
            continue;
        }
        const auto isMain = display.find(key::kIsMain);
        // A display without the main flag counts as secondary.
        if (isMain != display.end() && isMain->second == engine::EncodableValue(true)) continue;
        if (models::kCompanion.matches(integer(display, key::kVendorId), integer(display, key::kProductId)))
            co_return true;
        anotherSecondary = true;
    }
    // Without a secondary display of its own, a companion inside a Windows
    // mirror group is found by its model, or nothing is.
    if (!displayId && !anotherSecondary) co_return true;
    Log::warning(displayId
                     ? "Windows DDC/CI companion " + std::to_string(*displayId) +
                           " is no longer attached: nothing was sent"
                     : std::string("Windows DDC/CI no companion monitor is attached: nothing was sent"));
    co_return false;
}

QCoro::Task<bool> DualScreenController::setDualScreenMode(DualScreenMode mode,
                                                          std::optional<int64_t> displayId) {
    std::string failure;
    try {
        const bool reached = co_await guarded(this, reachable(displayId));
        if (!reached) co_return false;
        const bool ok = co_await guarded(
            this, displayApi_.setDdcCiDualScreenMode(osd::DualScreenModeToDevice(mode), displayId));
        // The shown companion may have changed during the awaits. The write still counts and ok is
        // returned, but storing it would show one monitor's mode as another's. By model, both
        // sides are nullopt while no companion is listed.
        if (ok && idOf(shownCompanion()) == displayId) {
            dualScreenMode_ = mode;
            modeKnown_ = true;
            readFrom_ = displayId;
            update();
        }
        co_return ok;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("Windows DDC/CI set dual screen mode failed: " + failure);
    co_return false;
}

// Follows the steps of setDualScreenMode(). It does not check for mirror mode itself;
// chooseScreenRotation() does that before calling.
QCoro::Task<bool> DualScreenController::setScreenRotation(ScreenRotation rotation,
                                                          std::optional<int64_t> displayId) {
    std::string failure;
    try {
        const bool reached = co_await guarded(this, reachable(displayId));
        if (!reached) co_return false;
        const bool ok = co_await guarded(
            this, displayApi_.setDdcCiScreenRotationMode(osd::ScreenRotationToDevice(rotation), displayId));
        if (ok && idOf(shownCompanion()) == displayId) {
            screenRotation_ = rotation;
            rotationKnown_ = true;
            readFrom_ = displayId;
            update();
        }
        co_return ok;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("Windows DDC/CI set screen rotation mode failed: " + failure);
    co_return false;
}

// Drops the result: a write that fails leaves the fields, and so the shown tile, as they were.
QCoro::Task<void> DualScreenController::switchDualScreenMode(DualScreenMode mode,
                                                             std::optional<int64_t> displayId) {
    co_await setDualScreenMode(mode, displayId);
}

QCoro::Task<void> DualScreenController::switchScreenRotation(ScreenRotation rotation,
                                                             std::optional<int64_t> displayId) {
    co_await setScreenRotation(rotation, displayId);
}

// An unset readFrom_ passes, but one holding nullopt means the values were read by model, so a
// target of 7 is then refused until 7 has been read.
bool DualScreenController::tapTarget(std::optional<int64_t>& target) const {
    target = idOf(shownCompanion());
    // While values are read, or when they came from another monitor, a tap
    // would act on what the page does not show.
    if (isReading() || (readFrom_ && *readFrom_ != target)) {
        Log::info("Windows DDC/CI dual screen tap ignored: the values of " + monitorText(target) +
                  " are not read yet");
        return false;
    }
    return true;
}

// The range check guards the cast to the enum. The target is fixed at the tap, so a later
// selection cannot redirect the write.
void DualScreenController::chooseDualScreenMode(int index) {
    std::optional<int64_t> target;
    if (index < 0 || index > 2 || !tapTarget(target)) return;
    spawn(switchDualScreenMode(static_cast<DualScreenMode>(index), target),
          "DualScreenController.switchDualScreenMode");
}

void DualScreenController::chooseScreenRotation(int index) {
    std::optional<int64_t> target;
    // modeKnown_ is needed beside the comparison, because dualScreenMode_ starts as mirror before
    // anything is read.
    if (index < 0 || index > 2 || !modeKnown_ || dualScreenMode_ != DualScreenMode::mirror ||
        !tapTarget(target))
        return;
    spawn(switchScreenRotation(static_cast<ScreenRotation>(index), target),
          "DualScreenController.switchScreenRotation");
}

} // namespace qelmor::app
