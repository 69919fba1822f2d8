/*
 * Keeps a file on disk for each first probe under way, so that one that never ended is recognised
 * at the next start. ProbeMarkers writes, removes and reads these small JSON files;
 * FirstProbeGuard decides from them and from the set of probes done before. begin places the
 * marker ahead of the probe, and finish or abandon removes it. A marker found when the guard is
 * built puts its monitor on hold until retry; markers placed in this run do not.
 */
#include "app/ddc_faults/probe_markers.h"

#include "app/ddc_faults/fault_ledger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace qelmor::app::ddc_faults {

namespace {

const QString kFolderName = QStringLiteral("probe-markers");
const QString kPrefix = QStringLiteral("probe-");
const QString kSuffix = QStringLiteral(".json");
// A marker is a few hundred bytes; anything much larger is not one.
constexpr qint64 kMarkerSizeLimit = 16 * 1024;
// A temporary younger than this may belong to a write in progress.
constexpr qint64 kStaleTemporarySeconds = 60;

const QString kMonitorKey = QStringLiteral("monitor");
const QString kNameKey = QStringLiteral("name");
const QString kProbeKey = QStringLiteral("probe");
const QString kStartedKey = QStringLiteral("started");

// 64-bit FNV-1a: a file name per (monitor, probe) whatever bytes the
// identity holds.
uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // A signed char would be sign-extended and alter the upper bits; the cast gives the same
        // file name whether char is signed or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::optional<ProbeMarker> ParseMarker(const QByteArray& bytes) {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const auto object = document.object();
    const auto monitor = object.value(kMonitorKey);
    const auto name = object.value(kNameKey);
    const auto probe = object.value(kProbeKey);
    if (!monitor.isString() || !name.isString() || !probe.isString()) return std::nullopt;
    // The identity is stored escaped, so it comes back byte for byte.
    auto identity = UnescapeField(monitor.toString().toStdString());
    if (!identity || identity->empty()) return std::nullopt;
    return ProbeMarker{*identity, name.toString().toStdString(), probe.toString().toStdString()};
}

} // namespace

ProbeMarkers::ProbeMarkers(QString folder) : folder_(std::move(folder)) {}

QString ProbeMarkers::besideStore(const QString& storeFile) {
    return QFileInfo(storeFile).absoluteDir().filePath(kFolderName);
}

QString ProbeMarkers::pathOf(const std::string& monitor, const std::string& probe) const {
    // The newline keeps the parts apart: probe "ab" with monitor "c" and probe "a" with monitor
    // "bc" would otherwise hash alike. remove finds a file only by this name, so another hash or
    // order would strand markers already on disk.
    const uint64_t hash = Fnv1a64(probe + '\n' + monitor);
    // Padded to sixteen lower-case hex digits, as the pattern in read demands: hash 0x1f gives
    // probe-000000000000001f.json.
    return QDir(folder_).filePath(kPrefix + QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0')) +
                                  kSuffix);
}

bool ProbeMarkers::place(const ProbeMarker& marker, QString* problem) {
    if (!QDir().mkpath(folder_)) {
        if (problem) *problem = QStringLiteral("cannot create ") + folder_;
        return false;
    }
    QJsonObject object;
    object.insert(kMonitorKey, QString::fromStdString(EscapeField(marker.monitor)));
    object.insert(kNameKey,
                  QString::fromUtf8(marker.displayName.data(), qsizetype(marker.displayName.size())));
    object.insert(kProbeKey, QString::fromStdString(marker.probe));
    object.insert(kStartedKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // QSaveFile writes beside the target and renames it into place on commit.
    QSaveFile file(pathOf(marker.monitor, marker.probe));
    // A short write counts as a failure, like a failed open or commit. Until commit succeeds, a
    // marker already under that name stays whole.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        if (problem) *problem = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool ProbeMarkers::remove(const std::string& monitor, const std::string& probe) {
    QFile file(pathOf(monitor, probe));
    return !file.exists() || file.remove();
}

// Although const, this tidies the folder: stale temporaries and files with a marker's name that
// give no marker are deleted. Files without the prefix are left alone, and a missing folder means
// no markers.
std::vector<ProbeMarker> ProbeMarkers::read(QStringList* problems) const {
    std::vector<ProbeMarker> markers;
    const QDir folder(folder_);
    if (folder_.isEmpty() || !folder.exists()) return markers;
    const QRegularExpression markerName(QStringLiteral("^probe-[0-9a-f]{16}\\.json$"));
    const auto now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = info.fileName();
        if (!name.startsWith(kPrefix)) continue;
        // The tests below run in order: name, age, deletion, and only then problems, so a stale
        // temporary goes even when the caller wants no report.
        if (!markerName.match(name).hasMatch()) {
            // QSaveFile's temporaries ("<name>.XXXXXX") of a write the process
            // did not finish: no marker was placed.
            if (name.contains(kSuffix + QLatin1Char('.')) &&
                info.lastModified().secsTo(now) > kStaleTemporarySeconds && QFile::remove(info.filePath()) &&
                problems)
                problems->append(QStringLiteral("removed the unfinished ") + name);
            continue;
        }
        std::optional<ProbeMarker> marker;
        // A file over the limit is not opened; marker stays empty and the file is removed below.
        // One of exactly 16384 bytes is still read.
        QFile file(info.filePath());
        if (info.size() <= kMarkerSizeLimit && file.open(QIODevice::ReadOnly))
            marker = ParseMarker(file.readAll());
        // Windows refuses to delete the file while this handle is open.
        file.close();
        if (!marker) {
            QFile::remove(info.filePath());
            if (problems)
                problems->append(QStringLiteral("removed ") + name + QStringLiteral(", not a marker"));
            continue;
        }
        markers.push_back(std::move(*marker));
    }
    return markers;
}

FirstProbeGuard::FirstProbeGuard(ProbeMarkers& markers,
                                 std::set<std::pair<std::string, std::string>> probedBefore,
                                 QStringList* problems)
    : markers_(markers), probed_(std::move(probedBefore)), held_(markers.read(problems)) {}

// Held is tested first, so one unfinished probe stops every probe of that monitor, even those
// finished earlier. A probe in probed_ needs no marker. If placing fails, the probe runs all the
// same and problem says why.
FirstProbeGuard::Decision FirstProbeGuard::begin(const ProbeMarker& marker, QString* problem) {
    if (isHeld(marker.monitor)) return Decision::held;
    if (probed_.count({marker.monitor, marker.probe})) return Decision::run;
    if (!markers_.place(marker, problem)) return Decision::run;
    return Decision::runWithMarker;
}

void FirstProbeGuard::finish(const std::string& monitor, const std::string& probe) {
    markers_.remove(monitor, probe);
    probed_.insert({monitor, probe});
}

void FirstProbeGuard::abandon(const std::string& monitor, const std::string& probe) {
    // probed_ is left alone, so the next begin places a marker again.
    markers_.remove(monitor, probe);
}

// Releases every held marker of the monitor, as different probes may each have left one. If the
// app stops before the probe is repeated, the file is still there and the monitor is held again at
// the next start.
bool FirstProbeGuard::retry(const std::string& monitor) {
    const auto end = std::remove_if(held_.begin(), held_.end(), [&](const ProbeMarker& marker) {
        if (marker.monitor != monitor) return false;
        // Its marker stays until the probe, tried again, comes back; the
        // probe is first again, so it is marked anew.
        probed_.erase({marker.monitor, marker.probe});
        return true;
    });
    const bool found = end != held_.end();
    held_.erase(end, held_.end());
    return found;
}

bool FirstProbeGuard::isHeld(const std::string& monitor) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const ProbeMarker& marker) { return marker.monitor == monitor; });
}

// Writes the probe before the monitor, the reverse of the pair's order, and decodeProbed swaps
// them back. Escaping leaves space and newline free as separators.
std::string FirstProbeGuard::encodeProbed() const {
    std::string text;
    for (const auto& [monitor, probe] : probed_)
        text += EscapeField(probe) + ' ' + EscapeField(monitor) + '\n';
    return text;
}

std::set<std::pair<std::string, std::string>> FirstProbeGuard::decodeProbed(std::string_view text) {
    std::set<std::pair<std::string, std::string>> probed;
    while (!text.empty()) {
        // A last line without a newline counts too: for "a b" find gives npos, end becomes 3, and
        // the prefix removed is min(4, 3), which ends the loop.
        const auto end = std::min(text.find('\n'), text.size());
        const auto line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const auto space = line.find(' ');
        // A line that does not read is dropped without notice; its probe then counts as a first
        // one again.
        if (space == std::string_view::npos) continue;
        auto probe = UnescapeField(line.substr(0, space));
        auto monitor = UnescapeField(line.substr(space + 1));
        if (probe && monitor && !probe->empty() && !monitor->empty() &&
            probed.size() < thresholds::kEntryLimit)
            probed.insert({std::move(*monitor), std::move(*probe)});
    }
    return probed;
}

} // namespace qelmor::app::ddc_faults
