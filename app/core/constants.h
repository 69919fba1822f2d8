#pragma once

#include "app/model/display_info.h"
#include "app/model/monitor_info.h"

#include <QString>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace qelmor::app {

// App-wide constants and the places the app keeps its files.
class Constants {
public:
    // The log folder: the user's Documents folder (the current directory
    // when it cannot be obtained) + "/Qelmor/Log", created with every
    // missing parent.
    static QCoro::Task<QString> getLogPath();

    // The user's Documents folder; nullopt when it cannot be obtained.
    using DocumentsFolderSource = std::function<std::optional<QString>()>;
    // Seam: on Windows start-up installs the known-folder query
    // (SHGetKnownFolderPath(FOLDERID_Documents)) of the platform layer here.
    // Unset, QStandardPaths answers. Tests point it at a scratch folder.
    static void setDocumentsFolderSource(DocumentsFolderSource source);
    static std::optional<QString> documentsFolder();
    // The log folder below `base` (Documents or the fallback).
    static QString logFolderUnder(const QString& base);

    // The maker's monitor models, in matching order.
    static const std::vector<MonitorInfo>& monitorList();
    // The first known model with the display's identity; nullptr when none
    // (a display without a vendor or product id never matches).
    static const MonitorInfo* matchMonitor(const DisplayInfo& display);
};

} // namespace qelmor::app
