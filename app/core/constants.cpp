/*
 * Finds the folder for the app's logs and matches displays against a fixed table of monitor
 * models. The Documents folder comes from an installed source or, without one, from Qt, and
 * getLogPath builds on it.
 */
#include "app/core/constants.h"

#include "contracts/monitor_models.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace qelmor::app {

namespace {

namespace models = contracts::monitor_models;
// Guards g_documentsSource, which can be replaced while another thread asks for the folder.
std::mutex g_sourceMutex;
Constants::DocumentsFolderSource g_documentsSource;
} // namespace

void Constants::setDocumentsFolderSource(DocumentsFolderSource source) {
    std::lock_guard lock(g_sourceMutex);
    g_documentsSource = std::move(source);
}

std::optional<QString> Constants::documentsFolder() {
    DocumentsFolderSource source;
    {
        // Copied under the lock and called after it is released, so a source that itself calls
        // setDocumentsFolderSource does not deadlock.
        std::lock_guard lock(g_sourceMutex);
        source = g_documentsSource;
    }
    // An installed source has the last word: its nullopt is returned as it is, without asking Qt.
    if (source) return source();
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

QString Constants::logFolderUnder(const QString& base) {
    return base + QStringLiteral("/Qelmor/Log");
}

const std::vector<MonitorInfo>& Constants::monitorList() {
    static const std::vector<MonitorInfo> models{
        {0x1A86, 0xE5E3, models::kCompanion.vendorId, models::kCompanion.productId, 1920, 1200, "NL4"},
        {0x1A86, 0xE5E3, 0x1C52, 0x0156, 1920, 1080, "QD7"},
    };
    return models;
}

// The pointer refers into the static list, so it stays valid for callers to keep and must not be
// deleted.
const MonitorInfo* Constants::matchMonitor(const DisplayInfo& display) {
    if (!display.vendorId || !display.productId) return nullptr;
    for (const MonitorInfo& model : monitorList()) {
        if (model.edidVendorId == *display.vendorId && model.edidProductId == *display.productId)
            return &model;
    }
    return nullptr;
}

QCoro::Task<QString> Constants::getLogPath() {
    std::optional<QString> documents;
    try {
        documents = documentsFolder();
    } catch (...) {
        // A source that throws counts as no folder, so the current directory is used.
        documents.reset();
    }
    const QString base = documents && !documents->isEmpty() ? *documents : QDir::currentPath();
    const QString folder = logFolderUnder(base);
    // A folder that cannot be created is the writer's to report; start-up goes on.
    QDir().mkpath(folder);
    co_return folder;
}

} // namespace qelmor::app
