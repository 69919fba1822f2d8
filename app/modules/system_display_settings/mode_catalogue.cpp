/*
 * Loads the selected display's resolutions and refresh rates asynchronously and exposes them as
 * items for the view. Each of the two loads has its own generation counter: a load takes a new
 * number at its start and stores its final result only if that number is still current, so a slow
 * older answer cannot overwrite a newer one. clear raises both counters, which cancels the effect
 * of loads in flight.
 */
#include "app/modules/system_display_settings/mode_catalogue.h"

#include "app/channels/display_tuner_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "contracts/display_tuner.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace qelmor::app {

namespace tuner_key = contracts::display_tuner::key;

// NaN, negative and huge sides become 0, because casting a double that int64_t cannot hold is
// undefined.
int64_t truncatedSide(double side) {
    return side >= 0 && side <= 1e9 ? static_cast<int64_t>(side) : 0;
}

ModeCatalogue::ModeCatalogue(DisplayTunerApi& displayTuner, NameContextSource context, QObject* parent)
    : QObject(parent), displayTuner_(displayTuner), context_(std::move(context)) {}

void ModeCatalogue::clear() {
    // Raising the counters makes running loads return before they reset their loading flags, so
    // the flags are reset here.
    ++resolutionsGeneration_;
    ++refreshRatesGeneration_;
    resolutions_.clear();
    currentResolutionIndex_.reset();
    refreshRates_.clear();
    currentRefreshRate_.reset();
    isLoadingResolutions_ = isLoadingRefreshRates_ = false;
    emit resolutionsChanged();
    emit refreshRatesChanged();
}

QCoro::Task<void> ModeCatalogue::loadResolutions() {
    const std::optional<DisplayInfo> selected = context_().selectedDisplay;
    // Without a selection nothing changes: the old lists stay and a load already running may still
    // finish.
    if (!selected) co_return;
    const uint64_t generation = ++resolutionsGeneration_;
    const int64_t displayId = selected->displayId;
    isLoadingResolutions_ = true;
    emit resolutionsChanged();
    std::vector<ResolutionEntry> entries;
    std::optional<int> index;
    try {
        const std::vector<ModeMap> raw =
            co_await guarded(this, displayTuner_.getAvailableResolutions(displayId));
        Log::info("获取到 " + std::to_string(raw.size()) + " 个原始分辨率");
        // Read again after the wait, so the labels and the current index follow the selection and
        // language of this moment.
        const NameContext context = context_();
        entries = processResolutions(raw, context);
        index = calculateCurrentResolutionIndex(entries, context);
    } catch (const std::exception& error) {
        if (generation == resolutionsGeneration_)
            Log::error(std::string("加载分辨率信息失败: ") + error.what());
        // A failure leaves an empty list and no index instead of the previous ones, and the code
        // below still ends the loading state. Only the error of a current load is logged.
        entries.clear();
        index.reset();
    }
    if (generation != resolutionsGeneration_) co_return;
    resolutions_ = std::move(entries);
    currentResolutionIndex_ = index;
    isLoadingResolutions_ = false;
    emit resolutionsChanged();
}

QCoro::Task<void> ModeCatalogue::loadRefreshRates() {
    const std::optional<DisplayInfo> selected = context_().selectedDisplay;
    if (!selected) co_return;
    const uint64_t generation = ++refreshRatesGeneration_;
    const DisplayInfo display = *selected;
    isLoadingRefreshRates_ = true;
    emit refreshRatesChanged();
    std::vector<double> rates;
    std::optional<double> current;
    try {
        const std::vector<ModeMap> raw =
            co_await guarded(this, displayTuner_.getAvailableResolutions(display.displayId));
        const ModeMap currentMode =
            co_await guarded(this, displayTuner_.getDisplayResolution(display.displayId));
        const std::optional<double> currentRate = numberIn(currentMode, tuner_key::kRefreshRate);
        rates = processRefreshRates(raw, truncatedSide(display.width), truncatedSide(display.height),
                                    currentRate);
        // Must be stored before the next call, because currentRefreshRateOf chooses from
        // refreshRates_ and not from an argument. No signal is emitted yet, since the current rate
        // is still unknown.
        if (generation == refreshRatesGeneration_) refreshRates_ = rates;
        current = co_await guarded(this, currentRefreshRateOf(currentRate));
    } catch (const std::exception& error) {
        if (generation == refreshRatesGeneration_)
            Log::error(std::string("加载刷新率信息失败: ") + error.what());
        rates.clear();
        current.reset();
    }
    if (generation != refreshRatesGeneration_) co_return;
    refreshRates_ = std::move(rates);
    currentRefreshRate_ = current;
    isLoadingRefreshRates_ = false;
    emit refreshRatesChanged();
}

QCoro::Task<double> ModeCatalogue::currentRefreshRateOf(std::optional<double> currentRate) {
    // Copied because refreshRates_ can be replaced or cleared while the call below is awaited.
    const std::vector<double> offered = refreshRates_;
    try {
        const std::optional<DisplayInfo> selected = context_().selectedDisplay;
        // Asks the display again only when the caller found no numeric rate.
        if (!currentRate && selected) {
            const ModeMap mode = co_await displayTuner_.getDisplayResolution(selected->displayId);
            currentRate = numberIn(mode, tuner_key::kRefreshRate);
        }
        co_return chooseShownRefreshRate(currentRate, offered);
    } catch (const std::exception& error) {
        Log::error(std::string("获取当前刷新率失败: ") + error.what());
    }
    // Reached only after an exception: the first offered rate, or 60 when there is none, so a
    // failed query does not empty the list as an error in loadRefreshRates would.
    co_return offered.empty() ? 60.0 : offered.front();
}

QVariantList ModeCatalogue::resolutionItems() const {
    QVariantList items;
    for (size_t i = 0; i < resolutions_.size(); ++i) {
        items.append(QVariantMap{{QStringLiteral("value"), static_cast<int>(i)},
                                 {QStringLiteral("text"), QString::fromStdString(resolutions_[i].name)}});
    }
    return items;
}

QVariant ModeCatalogue::currentResolutionIndexForView() const {
    // An invalid QVariant stands for no current entry, which keeps it distinct from index 0.
    return currentResolutionIndex_ ? QVariant(*currentResolutionIndex_) : QVariant();
}

QVariantList ModeCatalogue::refreshRateItems() const {
    QVariantList items;
    for (double rate : refreshRates_) {
        // The value stays the unrounded rate and only the text is rounded, so 59.94 would show as
        // "60 Hz" but be handed back as 59.94.
        items.append(
            QVariantMap{{QStringLiteral("value"), rate},
                        {QStringLiteral("text"), QString::number(std::round(rate), 'f', 0) + " Hz"}});
    }
    return items;
}

QVariant ModeCatalogue::currentRefreshRateForView() const {
    return currentRefreshRate_ ? QVariant(*currentRefreshRate_) : QVariant();
}

} // namespace qelmor::app
