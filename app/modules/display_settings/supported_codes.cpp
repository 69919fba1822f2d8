/*
 * Works out which VCP codes a monitor supports, and remembers the answer per monitor in a small
 * JSON file. SupportedCodesFromCapabilities() filters a capabilities reply down to the codes the
 * page uses. The cache files such a result under a key together with a fingerprint, and find()
 * returns it only while the fingerprint still matches. The file is read on the first find() or
 * store(); after that the entries in memory lead, and each change rewrites the whole file.
 */
#include "app/modules/display_settings/supported_codes.h"

#include "app/model/display_info.h"
#include "contracts/panel_bridge_display.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace qelmor::app {

namespace pb = contracts::panel_bridge_display;

namespace {

// load() ignores a file with another number, so raise this when the layout changes in a way older
// readers would misread.
constexpr int kFormat = 1;

const EncodableValue* Find(const ReplyMap& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

std::string Text(const ReplyMap& map, const char* key) {
    const EncodableValue* value = Find(map, key);
    const auto* text = value ? value->getIf<std::string>() : nullptr;
    return text ? *text : std::string();
}

// The dash keeps a missing number apart from a real 0 in the fingerprint.
std::string Integer(const ReplyMap& map, const char* key) {
    const EncodableValue* value = Find(map, key);
    const auto number = value ? value->asInteger() : std::nullopt;
    return number ? std::to_string(*number) : std::string("-");
}

} // namespace

// The binary search needs codes in ascending order; both the reply parser and load() sort them.
bool SupportedCodes::supports(int code) const {
    return std::binary_search(codes.begin(), codes.end(), code);
}

// No result means the reply says nothing usable, which is different from a monitor that supports
// nothing; an empty match is therefore also returned as no result. With page codes 0x10 and 0x12,
// a reply listing 0x12, 0x60, 0x10, 0x10 gives 0x10, 0x12.
std::optional<SupportedCodes> SupportedCodesFromCapabilities(const ReplyMap& reply,
                                                             const std::vector<int>& pageCodes) {
    const EncodableValue* listed = Find(reply, pb::key::kVcpListed);
    const EncodableValue* features = Find(reply, pb::key::kVcpFeatures);
    if (!listed || *listed != EncodableValue(true) || !features || !features->is<EncodableList>())
        return std::nullopt;
    SupportedCodes result;
    for (const EncodableValue& feature : features->get<EncodableList>()) {
        const auto* map = feature.getIf<EncodableMap>();
        if (!map) continue;
        const auto code = map->find(EncodableValue(pb::key::kCode));
        if (code == map->end()) continue;
        const auto number = code->second.asInteger();
        if (number && std::find(pageCodes.begin(), pageCodes.end(), *number) != pageCodes.end())
            result.codes.push_back(static_cast<int>(*number));
    }
    if (result.codes.empty()) return std::nullopt;
    std::sort(result.codes.begin(), result.codes.end());
    // unique() removes only neighbouring duplicates, so the sort has to come first.
    result.codes.erase(std::unique(result.codes.begin(), result.codes.end()), result.codes.end());
    return result;
}

std::string MonitorIdentityKey(const ReplyMap& displayEntry) {
    const auto integer = [&](const char* key) {
        const EncodableValue* value = Find(displayEntry, key);
        return value ? value->asInteger() : std::nullopt;
    };
    return MonitorKey(Text(displayEntry, "identity"), integer(pb::key::kDisplayId),
                      integer(pb::key::kVendorId), integer(pb::key::kProductId));
}

// Without an identity the text is put together from name, vendor and product: "Desk", vendor 12
// and no product give "Desk|12|-".
std::string MonitorFingerprint(const ReplyMap& displayEntry) {
    const std::string identity = Text(displayEntry, "identity");
    if (!identity.empty()) return identity;
    return Text(displayEntry, pb::key::kDisplayName) + "|" + Integer(displayEntry, pb::key::kVendorId) + "|" +
           Integer(displayEntry, pb::key::kProductId);
}

SupportedCodesCache::SupportedCodesCache(QString file) : file_(std::move(file)) {}

QString SupportedCodesCache::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/monitor_capabilities.json");
}

std::optional<SupportedCodes> SupportedCodesCache::find(const std::string& key,
                                                        const std::string& fingerprint) {
    load();
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // The key now belongs to a different monitor, so the old codes are dropped from memory and
    // file, and the caller has to find them out afresh.
    if (it->second.fingerprint != fingerprint) {
        entries_.erase(it);
        save();
        return std::nullopt;
    }
    return it->second.codes;
}

void SupportedCodesCache::store(const std::string& key, const std::string& fingerprint,
                                const SupportedCodes& codes) {
    load();
    // Storing again also gives a known monitor a new order number. find() does not, so age counts
    // from the last store, not the last use.
    entries_[key] = Entry{fingerprint, codes, nextOrder_++};
    // Beyond the limit the entry with the lowest order, the one stored longest ago, goes first.
    while (entries_.size() > kMaxMonitors)
        entries_.erase(std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.order < b.second.order;
        }));
    save();
}

void SupportedCodesCache::load() {
    if (loaded_) return;
    // Set before reading, so a missing or unusable file is tried once and the cache then simply
    // starts empty.
    loaded_ = true;
    QFile file(file_);
    if (QFileInfo(file_).size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Text that is not valid JSON ends here too: it gives an empty object, whose format reads as
    // 0.
    if (root.value(QStringLiteral("format")).toInt() != kFormat) return;
    const QJsonObject monitors = root.value(QStringLiteral("monitors")).toObject();
    for (auto it = monitors.begin(); it != monitors.end() && entries_.size() < kMaxMonitors; ++it) {
        const QJsonObject entry = it.value().toObject();
        Entry parsed;
        parsed.fingerprint = entry.value(QStringLiteral("fingerprint")).toString().toStdString();
        parsed.codes.source = entry.value(QStringLiteral("source")).toString() == QStringLiteral("probe")
                                  ? SupportedCodes::Source::probe
                                  : SupportedCodes::Source::capabilities;
        // toInt(-1) yields -1 for a number that is not whole, so 16.5 is skipped, as are 256,
        // negative numbers and strings.
        for (const QJsonValue code : entry.value(QStringLiteral("codes")).toArray())
            if (code.isDouble() && code.toInt(-1) >= 0 && code.toInt(-1) <= 0xFF)
                parsed.codes.codes.push_back(code.toInt());
        // Sorted again because supports() depends on it and the order in the file is not
        // guaranteed.
        std::sort(parsed.codes.codes.begin(), parsed.codes.codes.end());
        parsed.order = entry.value(QStringLiteral("order")).toInteger();
        // Keeps new entries younger than the loaded ones: after orders 3 and 7 the next is 8.
        nextOrder_ = std::max(nextOrder_, parsed.order + 1);
        entries_[it.key().toStdString()] = std::move(parsed);
    }
}

void SupportedCodesCache::save() const {
    QJsonObject monitors;
    for (const auto& [key, entry] : entries_) {
        QJsonArray codes;
        for (int code : entry.codes.codes)
            codes.append(code);
        monitors.insert(
            QString::fromStdString(key),
            QJsonObject{{QStringLiteral("fingerprint"), QString::fromStdString(entry.fingerprint)},
                        {QStringLiteral("source"), entry.codes.source == SupportedCodes::Source::probe
                                                       ? QStringLiteral("probe")
                                                       : QStringLiteral("capabilities")},
                        {QStringLiteral("codes"), codes},
                        {QStringLiteral("order"), static_cast<qint64>(entry.order)}});
    }
    // QSaveFile does not create directories, so the folder must exist before the open.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one at commit(), so an
    // interrupted save leaves the previous file whole. If it cannot be opened, the entries still
    // serve from memory.
    QSaveFile file(file_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(
                   QJsonObject{{QStringLiteral("format"), kFormat}, {QStringLiteral("monitors"), monitors}})
                   .toJson(QJsonDocument::Compact));
    file.commit();
}

} // namespace qelmor::app
