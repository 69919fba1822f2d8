#pragma once

#include "app/modules/system_display_settings/display_catalogue.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qelmor::app {

class DisplayTunerApi;

// The selected display's resolution and refresh-rate selectors, read from
// its Windows mode list.
class ModeCatalogue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList resolutionItems READ resolutionItems NOTIFY resolutionsChanged)
    Q_PROPERTY(QVariant currentResolutionIndex READ currentResolutionIndexForView NOTIFY resolutionsChanged)
    Q_PROPERTY(bool isLoadingResolutions READ isLoadingResolutions NOTIFY resolutionsChanged)
    Q_PROPERTY(QVariantList refreshRateItems READ refreshRateItems NOTIFY refreshRatesChanged)
    Q_PROPERTY(QVariant currentRefreshRate READ currentRefreshRateForView NOTIFY refreshRatesChanged)
    Q_PROPERTY(bool isLoadingRefreshRates READ isLoadingRefreshRates NOTIFY refreshRatesChanged)
public:
    // The selection (read at every step, so a load follows a new one) and the UI language.
    using NameContextSource = std::function<NameContext()>;

    ModeCatalogue(DisplayTunerApi& displayTuner, NameContextSource context, QObject* parent = nullptr);

    // Both for the display selected when called; nothing without a selection.
    QCoro::Task<void> loadResolutions();
    QCoro::Task<void> loadRefreshRates();
    // Forgets both lists; loads still running for them never write.
    void clear();

    const std::vector<ResolutionEntry>& resolutions() const { return resolutions_; }
    std::optional<int> currentResolutionIndex() const { return currentResolutionIndex_; }
    bool isLoadingResolutions() const { return isLoadingResolutions_; }
    const std::vector<double>& refreshRates() const { return refreshRates_; }
    std::optional<double> currentRefreshRate() const { return currentRefreshRate_; }
    bool isLoadingRefreshRates() const { return isLoadingRefreshRates_; }

    QVariantList resolutionItems() const;
    QVariant currentResolutionIndexForView() const;
    QVariantList refreshRateItems() const;
    QVariant currentRefreshRateForView() const;

signals:
    void resolutionsChanged();
    void refreshRatesChanged();

private:
    QCoro::Task<double> currentRefreshRateOf(std::optional<double> currentRate);

    DisplayTunerApi& displayTuner_;
    NameContextSource context_;
    std::vector<ResolutionEntry> resolutions_;
    bool isLoadingResolutions_ = false;
    std::optional<int> currentResolutionIndex_;
    std::vector<double> refreshRates_;
    bool isLoadingRefreshRates_ = false;
    std::optional<double> currentRefreshRate_;
    // Loads may overlap (a new selection starts new ones): only the latest
    // of each kind writes its results, so one display's modes never show for another.
    uint64_t resolutionsGeneration_ = 0;
    uint64_t refreshRatesGeneration_ = 0;
};

// Sizes as integers for the catalogue; out-of-range sizes give 0.
int64_t truncatedSide(double side);

} // namespace qelmor::app
