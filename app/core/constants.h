#pragma once

#include <QString>

#include <qcorotask.h>

#include <functional>
#include <optional>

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
};

} // namespace qelmor::app
