#pragma once

#include "app/channels/panel_bridge_display_api.h"

#include <QString>

#include <qcorotask.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace qelmor::app {

// The log lines a report carries: the last minutes of work, not the history.
inline constexpr std::size_t kDiagnosticLogLines = 200;

// The last `count` lines of the newest log file ("log_<n>.log") in the
// folder, read from at most its last 1 MiB; empty when there is none.
std::vector<std::string> LastLogLines(const QString& folder, std::size_t count);

// The report as indented JSON, keys in order.
QString DiagnosticReportText(const ReplyMap& report);

// The whole report as the user copies or attaches it: the app's version and
// its last log lines sent to the display plug-in, which adds Windows' and
// the displays' part and redacts the whole. Channel errors reach the caller.
QCoro::Task<QString> CollectDiagnosticReport(PanelBridgeDisplayApi& api, std::string appVersion,
                                             std::map<std::string, ReplyMap> displayNotes = {});

// The same with this program's version and build number.
QCoro::Task<QString> CollectAppDiagnosticReport(PanelBridgeDisplayApi& api,
                                                std::map<std::string, ReplyMap> displayNotes = {});

} // namespace qelmor::app
