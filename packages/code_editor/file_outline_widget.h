#pragma once

// FileOutlineWidget: the "STRUCTURE" panel: the element tree of the active markup document as an
// indented list, one row per named element with its kind mark and colour, its name, its first
// positional text in quotes and its line. A tap on a row with a line reports that 0-based line.
// It draws the analysis result it is given and follows nothing else: the rows are worked out again
// only when it is given another analysis, and only the rows in view are built.
//
// Colours come from the editor theme, texts from the editor localisations. Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AnalysisResult;

// One row of the outline, in pre-order.
struct OutlineRow {
    QString name;
    // The first positional value in double quotes, when it is a text.
    std::optional<QString> detail;
    // 0-based; none without a source range.
    std::optional<int> line;
    int depth = 0;
    // By the name's first character: "@" macros, "#" references, others elements.
    tk::Color color;
};

// The named elements under the root, depth first; an unnamed element hides its children too.
[[nodiscard]] std::vector<OutlineRow> outlineRowsOf(const AnalysisResult& analysis);

// For tests and benchmarks: how often this thread's outlines worked out their rows.
[[nodiscard]] std::uint64_t outlineRowListsBuilt();

class FileOutlineWidget final : public tk::StatefulView {
public:
    static constexpr double kIndent = 12;
    static constexpr double kIndentPerLevel = 16;

    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const AnalysisResult> analysis{};
        std::function<void(int line)> onSelectLine{};
    };
    TK_VIEW_CLASS(FileOutlineWidget)
    TK_VIEW_FACTORY(FileOutlineWidget)
    explicit FileOutlineWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
