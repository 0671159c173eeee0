/*
 * Plugs the export controller into the shared SessionDataBuilder through a policy of static
 * members, which pair the key list with the function that computes the values for those keys.
 */
#include "editor_builders/export_data.h"

#include "editor_builders/export_data_outputs.h"
#include "editor_builders/session_data_element.h"

#include "editor_core/export_controller.h"

namespace quorl {

namespace {

struct ExportDataPolicy {
    using Service = ExportController;
    static constexpr char kViewName[] = "ExportDataView";
    static const QStringList& keys() { return exportDataKeys(); }
    static DataOutputs outputs(const ExportController& controller)
    {
        return exportDataOutputs(controller);
    }
    // The phase does not matter here: a running or failed export shows through the "phase" and
    // "error" outputs.
    static QuorlAsyncState slot(const ExportController&) { return QuorlAsyncState::ready; }
    static constexpr bool kKeepsEqualCollections = true;
};

} // namespace

QuorlElementBuilderRef makeExportDataBuilder(ExportControllerGetter controller)
{
    return std::make_shared<SessionDataBuilder<ExportDataPolicy>>(u"ExportData"_qs,
                                                                  std::move(controller));
}

} // namespace quorl
