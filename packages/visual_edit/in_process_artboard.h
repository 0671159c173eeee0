#pragma once

// InProcessArtboard: one screen of the project rendered inside the editor with the markup
// renderer, without a guest, reporting the screen's inspector nodes so that a layout overlay can
// be laid over it. It parses the markup (with imports when given a loader), pins the screen to
// one variant, renders it on a design surface in a runtime scope of its own (unknown elements
// pass their child through, elements are tagged for the screen facts) and, after rendering,
// collects the geometry and source positions of the elements six times while the screen settles
// (0 to 1600 ms), reporting only when they changed. A source that does not parse shows its
// error inside the artboard.
//
// The content of an edit-board cell. Engine thread only.

#include "async/task.h"
#include "editing/inspector_records.h"
#include "visual_edit/screen_variants.h"

#include "toolkit/widgets/component.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class InProcessArtboard final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString source{};
        // The markup's project path; source positions are reported for this file only.
        QString path{};
        std::optional<ArtboardPin> pin{};
        QString brightness = QStringLiteral("light");
        std::optional<QString> locale{};
        // Told the nodes and the rendered size whenever the collected nodes change.
        std::function<void(std::vector<InspectorTreeNode> nodes, QSizeF size)> onTree{};
        // Resolves an import name to its text; none: imports are not loaded.
        std::function<Task<std::optional<QString>>(QString name)> importLoader{};
        // A runtime scope its host registered (its ambient answers the screen's names); none: a
        // scope of its own.
        std::optional<QString> scopeId{};
    };
    TK_VIEW_CLASS(InProcessArtboard)
    TK_VIEW_FACTORY(InProcessArtboard)
    explicit InProcessArtboard(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Line (from 1) and column (from 0) of an offset, clamped into the text.
struct LineColumn {
    int line = 1;
    int column = 0;
    friend bool operator==(const LineColumn&, const LineColumn&) = default;
};
[[nodiscard]] LineColumn lineColumnAt(const QString& text, std::int64_t offset);

// A length in logical pixels rounded to one decimal, halves away from zero.
[[nodiscard]] double roundToTenth(double value);

} // namespace quorl
