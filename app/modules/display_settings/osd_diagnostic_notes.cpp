/*
 * Builds the diagnostic notes from the controller's fault ledger and from the codes known for the
 * shown monitor. Faults are first gathered into one list per monitor and then moved into the
 * notes. The supported codes go into the same map under the shown monitor's identity, so they join
 * its fault list where the keys are equal.
 */
#include "app/modules/display_settings/osd_diagnostic_notes.h"

#include "app/frame/app_root.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/display_settings/monitor_support.h"

namespace qelmor::app {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

std::map<std::string, ReplyMap> OsdDiagnosticNotes(const DisplaySettingsController& controller) {
    std::map<std::string, ReplyMap> notes;
    std::map<std::string, EncodableList> faults;
    for (const auto& [key, record] : controller.faults().ledger().entries()) {
        const auto& [monitor, code] = key;
        // The first code of a monitor creates its list and later ones are appended: entries (A,
        // 16), (A, 18) and (B, 16) give A two records and B one.
        faults[monitor].emplace_back(EncodableMap{
            {EncodableValue("code"), EncodableValue(int32_t{code})},
            {EncodableValue("failedReads"), EncodableValue(int32_t{record.failedReads})},
            {EncodableValue("failedWrites"), EncodableValue(int32_t{record.failedWrites})},
            {EncodableValue("retired"), EncodableValue(record.retired)},
            {EncodableValue("lastError"), EncodableValue(record.lastError)},
        });
    }
    for (auto& [monitor, list] : faults)
        notes[monitor]["ddcCiFaults"] = EncodableValue(std::move(list));

    const MonitorSupport* support = controller.support();
    const std::optional<OsdTarget> shown = controller._selectedDdcCiDisplay();
    // While the codes are unknown or no monitor is shown, both fields are left out instead of
    // written empty, so unknown does not look like no codes supported.
    if (support && support->codes() && shown) {
        const SupportedCodes& codes = *support->codes();
        EncodableList listed;
        for (const int code : codes.codes)
            listed.emplace_back(int32_t{code});
        ReplyMap& note = notes[shown->identity];
        note["supportedCodes"] = EncodableValue(std::move(listed));
        note["supportedCodesSource"] =
            EncodableValue(codes.source == SupportedCodes::Source::capabilities ? "capabilities" : "reads");
    }
    return notes;
}

std::map<std::string, ReplyMap> DiagnosticNotesOf(AppRoot& root) {
    const auto* controller = root.acquire<DisplaySettingsController>();
    return controller ? OsdDiagnosticNotes(*controller) : std::map<std::string, ReplyMap>{};
}

} // namespace qelmor::app
