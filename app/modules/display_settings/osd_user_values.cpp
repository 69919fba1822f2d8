/*
 * Keeps a short list of monitors with the values set for each, and converts it to and from JSON
 * text. Loading and remembering apply the same rule: an entry needs an identity, and a row must be
 * in the settings table with a toOsd conversion. The list order carries the recency that decides
 * which monitor is dropped, and the JSON array preserves it. To restore a monitor, the result of
 * of() can be passed to differing() with the values read back.
 */
#include "app/modules/display_settings/osd_user_values.h"

#include "contracts/osd_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace qelmor::app {

namespace osd = contracts::osd_settings;

namespace {

// The row of that name with an OSD value, or nullptr.
const osd::OsdSetting* rowNamed(const std::string& name) {
    for (const auto& row : osd::kOsdSettings)
        if (row.name == name && row.toOsd != nullptr) return &row;
    return nullptr;
}

} // namespace

OsdUserValues OsdUserValues::fromText(const std::string& text) {
    OsdUserValues memory;
    // Malformed text parses to a null document, whose object and array are empty, so the loop does
    // not run and the result is empty.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    for (const QJsonValue& entry : document.object().value(QStringLiteral("monitors")).toArray()) {
        const QJsonObject monitor = entry.toObject();
        const std::string identity = monitor.value(QStringLiteral("identity")).toString().toStdString();
        if (identity.empty()) continue;
        Monitor kept{identity, {}};
        const QJsonObject values = monitor.value(QStringLiteral("values")).toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            const std::string row = it.key().toStdString();
            if (rowNamed(row) != nullptr && it.value().isDouble()) kept.values[row] = it.value().toDouble();
        }
        memory.monitors_.push_back(std::move(kept));
        if (memory.monitors_.size() == kMaxMonitors) break;
    }
    return memory;
}

std::string OsdUserValues::toText() const {
    QJsonArray monitors;
    // Written from the least to the most recently set monitor, so that after loading the front is
    // still the first to be dropped.
    for (const Monitor& monitor : monitors_) {
        QJsonObject values;
        for (const auto& [row, value] : monitor.values)
            values.insert(QString::fromStdString(row), value);
        monitors.append(QJsonObject{{QStringLiteral("identity"), QString::fromStdString(monitor.identity)},
                                    {QStringLiteral("values"), values}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("monitors"), monitors}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

void OsdUserValues::remember(const std::string& identity, const std::string& row, double value) {
    if (identity.empty() || rowNamed(row) == nullptr) return;
    auto found = std::find_if(monitors_.begin(), monitors_.end(),
                              [&](const Monitor& monitor) { return monitor.identity == identity; });
    // The entry is moved out and its old slot erased before it is appended again, which makes this
    // monitor the newest while keeping its other rows. The erase has to come before push_back,
    // which may invalidate the iterator.
    Monitor monitor = found != monitors_.end() ? std::move(*found) : Monitor{identity, {}};
    if (found != monitors_.end()) monitors_.erase(found);
    monitor.values[row] = value;
    monitors_.push_back(std::move(monitor));
    // A call adds at most one monitor, so dropping one is enough: with 16 held, a 17th pushes out
    // the one set longest ago.
    if (monitors_.size() > kMaxMonitors) monitors_.erase(monitors_.begin());
}

OsdUserValues::Values OsdUserValues::of(const std::string& identity) const {
    // Looking values up does not change the order; only remember() makes a monitor the newest.
    for (const Monitor& monitor : monitors_)
        if (monitor.identity == identity) return monitor.values;
    return {};
}

std::vector<std::pair<std::string, double>> OsdUserValues::differing(const Values& remembered,
                                                                     const Values& current) {
    // Each pair carries the remembered user value, not its OSD conversion, which serves only for
    // the comparison.
    std::vector<std::pair<std::string, double>> writes;
    for (const auto& row : osd::kOsdSettings) {
        const std::string name(row.name);
        const auto wanted = remembered.find(name);
        const auto held = current.find(name);
        // A row needs a value on both sides: with brightness remembered but absent from the
        // current values, nothing is listed for it. The toOsd check has to precede the calls
        // through that pointer.
        if (wanted == remembered.end() || held == current.end() || row.toOsd == nullptr) continue;
        // Compared as the OSD takes them, so a gain read back through the
        // monitor's scale is not taken for another value.
        if (row.toOsd(wanted->second) != row.toOsd(held->second)) writes.emplace_back(name, wanted->second);
    }
    return writes;
}

} // namespace qelmor::app
