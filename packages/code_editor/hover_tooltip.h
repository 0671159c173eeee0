#pragma once

// HoverTooltip: what the analyzer knows of the thing under the pointer, as a box under the
// hovered line: the title, the hovered parameter's signature, allowed values and documentation,
// a variable's or a macro's text, the element's documentation blocks (texts translated into the
// editor's language) and, when no parameter is hovered, its first ten parameters and how many
// more there are. At most 500 wide and 300 high, scrolling when taller.
//
// Colours come from the editor theme, texts from the editor localisations. Engine thread only.

#include "analyzer/language_services.h"

#include "toolkit/widgets/component.h"

namespace quorl {

class HoverTooltip final : public tk::StatelessView {
public:
    static constexpr int kListedParams = 10;

    struct Props {
        tk::KeyPtr key{};
        HoverInfo info{};
    };
    TK_VIEW_CLASS(HoverTooltip)
    TK_VIEW_FACTORY(HoverTooltip)
    explicit HoverTooltip(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
