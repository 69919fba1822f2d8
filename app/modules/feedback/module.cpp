/*
 * Registers the feedback page's route and a factory for its controller, which takes the default
 * dependencies and fills in those that need the app root: sending, going back and gathering the
 * diagnostic report.
 */
#include "app/channels/diagnostic_report.h"
#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/http/feedback_service.h"
#include "app/modules/display_settings/osd_diagnostic_notes.h"
#include "app/modules/feedback/feedback_controller.h"

namespace qelmor::app::modules::feedback {

void registerModule(AppModules& modules) {
    modules.addRoute("/feedback", "modules/feedback/FeedBackPage.qml");
    modules.addController<FeedBackController>([](AppRoot& root) {
        FeedBackDependencies dependencies = FeedBackDependencies::appDefaults();
        http::FeedbackService& service = root.services().feedback;
        // Captured by reference, so the service must outlive the controller that holds this
        // function.
        dependencies.submit = [&service](http::FeedBackReq request,
                                         std::shared_ptr<http::CallCancellation> cancellation) {
            return service.submit(std::move(request), std::move(cancellation));
        };
        AppPages& pages = root.pages();
        dependencies.backTo = [&pages](QObject*, const QString& route) {
            // The route is tested before each pop, so nothing is popped when it is already on top;
            // back() returning false ends the loop when it is never reached.
            while (pages.currentRoute() != route && pages.back()) {
            }
        };
        PanelBridgeDisplayApi& displays = root.services().displayApi;
        dependencies.diagnosticReport = [&root, &displays] {
            return CollectAppDiagnosticReport(displays, DiagnosticNotesOf(root));
        };
        return std::make_unique<FeedBackController>(std::move(dependencies));
    });
}

} // namespace qelmor::app::modules::feedback
