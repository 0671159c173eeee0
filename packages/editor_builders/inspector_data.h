#pragma once

// "InspectorData": what the studio's inspector screen shows of the element picked in the live
// preview: its name, source file and line, and its parameter and group rows (inspector_rows.h)
// read from the source text the preview renders; beside them the theme colours, the preview's
// variables, the selection chain, whether editing is possible and the last error. The edits go
// through the editing core's inspector action handler; this element only reads. Its "loading"
// slot shows while no edit selection controller is in scope.
//
// The source read is asynchronous: a result that arrives after the element left the screen, or
// after a newer recompute started, is dropped. Every write notifies.
//
// Engine thread only.

#include "editor_builders/data_element.h"
#include "editor_builders/inspector_rows.h"

#include <functional>
#include <optional>

namespace quorl {

class BuilderRegistry;

// One of the preview's live variables.
struct InspectorVariableRow {
    QString name{};
    std::optional<QString> type{};
    Value value{};
};

struct InspectorDataServices {
    // The open project's vocabulary (else the built-in one); none without one.
    std::function<std::shared_ptr<const BuilderRegistry>()> registry{};
    std::function<InspectorThemeColours()> themeColours{};
    std::function<std::vector<InspectorVariableRow>()> variables{};
};

class InspectorDataBuilder final : public EditorDataBuilder {
public:
    explicit InspectorDataBuilder(InspectorDataServices services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const InspectorDataServices> m_services;
};

} // namespace quorl
