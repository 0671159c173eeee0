#pragma once

// AutocompleteOverlay: the completion list under the caret line: rows 24 high with the kind's
// icon, the label and its detail, the selected row highlighted, at most 400 wide and `maxHeight`
// high. A tap on a row hands its proposal to onSelect. A new selection of the same list scrolls
// just enough to show it; a new list starts at the top.
//
// Colours come from the editor theme. Engine thread only.

#include "analyzer/language_services.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorl {

// The icon font's glyph and the colour of a proposal's kind.
struct CompletionKindLook {
    char32_t glyph;
    quint32 argb;
};
[[nodiscard]] CompletionKindLook completionKindLook(CompletionKind kind);

class AutocompleteOverlay final : public tk::StatefulView {
public:
    static constexpr double kRowHeight = 24;

    struct Props {
        tk::KeyPtr key{};
        // Shared, so that the overlay tells a new list from a new selection.
        std::shared_ptr<const std::vector<CompletionItem>> items{};
        int selectedIndex = 0;
        std::function<void(const CompletionItem&)> onSelect{};
        double maxHeight = 200;
    };
    TK_VIEW_CLASS(AutocompleteOverlay)
    TK_VIEW_FACTORY(AutocompleteOverlay)
    explicit AutocompleteOverlay(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
