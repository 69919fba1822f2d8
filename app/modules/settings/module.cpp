/*
 * Registers the settings page's route and its two controllers: one kept for the whole run, the
 * other with the default lifetime.
 */
#include "app/channels/diagnostic_report.h"
#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/display_settings/osd_diagnostic_notes.h"
#include "app/modules/settings/diagnostic_report_controller.h"
#include "app/modules/settings/settings_controller.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qelmor::app::modules::settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/settings", "modules/settings/SettingsPage.qml");
    // For the whole run: the close policy reads its exit action.
    modules.addController<SettingsController>(
        [](AppRoot& root) { return std::make_unique<SettingsController>(root.services().autoStart); },
        AppModules::Lifetime::permanent);
    // Collecting and clipboard access are passed in as functions, so the controller depends on
    // neither. The collecting lambda keeps references to the root and its display API, so both
    // must outlive the controller.
    modules.addController<DiagnosticReportController>([](AppRoot& root) {
        PanelBridgeDisplayApi& displays = root.services().displayApi;
        return std::make_unique<DiagnosticReportController>(
            [&root, &displays] { return CollectAppDiagnosticReport(displays, DiagnosticNotesOf(root)); },
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); });
    });
}

} // namespace qelmor::app::modules::settings
