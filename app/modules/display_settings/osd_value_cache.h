#pragma once

#include "contracts/osd_settings.h"

#include <QObject>

#include <qcorotask.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace qelmor::app {

// The last known user value of each row of the OSD settings table
// (contracts/osd_settings.h), in table order, and their copy in the
// preferences, which shows plausible values before the monitor answers.
// Each row tells its own change, so what shows one value follows only it.
class OsdValueCache : public QObject {
    Q_OBJECT
public:
    using OsdCommand = contracts::osd_settings::OsdCommand;
    // What save() stores: an integer, a bool, or a double as text.
    using CacheValue = std::variant<int64_t, bool, double>;
    static constexpr size_t kRows = contracts::osd_settings::kOsdSettings.size();

    explicit OsdValueCache(QObject* parent = nullptr);

    static constexpr size_t rowOf(OsdCommand command) {
        return contracts::osd_settings::OsdSettingIndex(command);
    }
    static int toInt(double value);
    double value(size_t row) const { return values_[row]; }
    double value(OsdCommand command) const { return values_[rowOf(command)]; }
    int intValue(OsdCommand command) const { return toInt(value(command)); }
    // Sets a row's value; valueChanged(row) when it differs.
    void set(size_t row, double value);
    void set(OsdCommand command, double value) { set(rowOf(command), value); }

    // The row's value as its preference kind keeps it.
    CacheValue cacheValue(size_t row) const;
    // Stores the row's value under its key (rows without a key are not cached), not awaited.
    void startSave(size_t row);
    QCoro::Task<void> saveAll();
    QCoro::Task<void> save(std::string key, CacheValue value);
    // Reads every cached row; a broken key stops the load and keeps the rows before it.
    QCoro::Task<void> loadAll();

signals:
    void valueChanged(int row);

private:
    QCoro::Task<void> loadRows();

    std::array<double, kRows> values_;
};

} // namespace qelmor::app
