#pragma once

// SearchResultsWidget: the "Search across files" panel: a query field with match-case and
// regular-expression toggles, a one-line status and the matches grouped by file, each with its
// line number and the line with the match highlighted. Choosing a match hands its file and
// 0-based line to onResultSelected; the panel only reads files.
//
// The search itself is ProjectSearch. Colours come from the editor theme, texts from the editor
// localisations. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class SearchResultsWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::optional<QString> rootPath{};
        // Comma-separated file-name endings; none: every file.
        std::optional<QString> filter{};
        std::function<void(const QString& path, int line)> onResultSelected{};
        std::function<void()> onClose{};
    };
    TK_VIEW_CLASS(SearchResultsWidget)
    TK_VIEW_FACTORY(SearchResultsWidget)
    explicit SearchResultsWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
