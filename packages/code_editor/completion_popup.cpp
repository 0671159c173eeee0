/*
 * Builds the completion list from a shared item vector and a selected index that the owner passes
 * in as props. The state holds nothing but a scroll controller: highlight and content come from
 * the props on each build, and a changed list or index leads to a scroll after the frame. A tap
 * calls the owner's onSelect with a copy of the item; the popup neither moves the selection nor
 * closes itself. Row positions are computed from the fixed row height, so drawing and scrolling
 * must use the same constant.
 */
#include "code_editor/completion_popup.h"

#include "code_editor/syntax_highlighter.h"
#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

CompletionKindLook completionKindLook(CompletionKind kind)
{
    // The switch has no default. importPath leaves it by break and shares the final return with
    // values outside the enumeration, so a lookup yields a glyph in every case.
    switch (kind) {
    case CompletionKind::elementName:
        return {0xE0FF, 0xFF569CD6};
    case CompletionKind::paramName:
        return {0xE29A, 0xFF9CDCFE};
    case CompletionKind::paramValue:
        return {0xE36A, 0xFFCE9178};
    case CompletionKind::macroName:
        return {0xE093, 0xFFC586C0};
    case CompletionKind::variableName:
        return {0xE0B1, 0xFF4EC9B0};
    case CompletionKind::functionName:
        return {0xE201, 0xFFDCDCAA};
    case CompletionKind::importPath:
        break;
    }
    return {0xE37D, 0xFF858585};
}

namespace {

using tk::make;
using tk::ViewPtr;

class AutocompleteOverlayState final : public tk::State<AutocompleteOverlay> {
public:
    void initState() override
    {
        // Row 0 is visible without scrolling, so only a later selection needs a reveal. It waits
        // for the end of the frame because the scroll position exists only after the list has been
        // built and laid out.
        if (view().props().selectedIndex > 0)
            postFrame([this] { revealSelected(); });
    }

    void didUpdateView(const tk::View& old) override
    {
        const auto& before = static_cast<const AutocompleteOverlay&>(old).props();
        // Compares the shared pointers, not the items: a new vector with equal contents counts as
        // a new list. This test comes first, so when list and index change together the list goes
        // to the top and the selection is not revealed.
        if (before.items != view().props().items)
            postFrame([this] {
                // An empty list builds no ListView, which leaves the controller without a client
                // to scroll.
                if (m_scroll.hasClients())
                    m_scroll.jumpTo(0);
            });
        else if (before.selectedIndex != view().props().selectedIndex)
            postFrame([this] { revealSelected(); });
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const auto& items = view().props().items;
        if (!items || items->empty())
            return make<tk::SizedBox>({});
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The 2 extra pixels are the border, 1 above and 1 below, and the inner box subtracts them
        // again. With the default maximum of 200, 3 items give 3 * 24 + 2 = 74, while 20 items
        // would need 482 and are cut to 200, leaving 198 for rows.
        const double height =
            std::min(view().props().maxHeight,
                     double(items->size()) * AutocompleteOverlay::kRowHeight + 2);
        const int selected = view().props().selectedIndex;
        auto onSelect = view().props().onSelect;
        // The builder may run after build() has returned, so it holds the item vector through its
        // own shared pointer.
        auto list = make<tk::ListView>(
            {.options = {.controller = &m_scroll},
             .itemExtent = AutocompleteOverlay::kRowHeight,
             .delegate = tk::SliverChildDelegate::builderOf(
                 [items, selected, onSelect, &colors](tk::BuildContext&, int index) -> ViewPtr {
                     const CompletionItem& item = (*items)[std::size_t(index)];
                     return row(colors, item, index == selected, onSelect, index);
                 },
                 int(items->size()))});
        return make<tk::Container>(
            {.decoration = tk::BoxDecoration::make(
                 {.color = colors.backgroundElevated,
                  .border = tk::Border::all({.color = colors.border, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(4),
                  .boxShadow = {{.color = tk::Color(0x40000000),
                                 .offset = {0, 2},
                                 .blurRadius = 8}}}),
             .constraints = tk::BoxConstraints{0, 400, 0, height},
             .child = make<tk::SizedBox>({.height = height - 2, .child = std::move(list)})});
    }

    void dispose() override {}

private:
    static ViewPtr row(const QuorlColors& colors, const CompletionItem& item, bool selected,
                       const std::function<void(const CompletionItem&)>& onSelect, int index)
    {
        const CompletionKindLook look = completionKindLook(item.kind);
        tk::TextStyle labelStyle{.color = colors.textSecondary,
                                 .fontFamily = QString::fromUtf16(kQuorlCodeFontFamily),
                                 .fontSize = 12};
        // The label is flexible, so a long one is cut with an ellipsis instead of pushing the row
        // past the popup's width.
        std::vector<ViewPtr> cells{
            make<tk::Icon>({.icon = tk::IconData::lucide(look.glyph),
                            .size = 14,
                            .color = tk::Color(codeColorOn(colors, look.argb))}),
            make<tk::SizedBox>({.width = 6}),
            make<tk::Flexible>({.child = make<tk::Text>({.data = item.label,
                                                         .style = labelStyle,
                                                         .softWrap = false,
                                                         .overflow = tk::TextOverflow::ellipsis,
                                                         .maxLines = 1})})};
        if (item.detail) {
            tk::TextStyle detailStyle{.color = colors.textMuted,
                                      .fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily),
                                      .fontSize = 11};
            cells.push_back(make<tk::SizedBox>({.width = 8}));
            cells.push_back(make<tk::Flexible>({.child = make<tk::Text>(
                                                    {.data = *item.detail,
                                                     .style = detailStyle,
                                                     .softWrap = false,
                                                     .overflow = tk::TextOverflow::ellipsis,
                                                     .maxLines = 1})}));
        }
        // The tap handler owns this copy, so it does not depend on the reference into the item
        // vector.
        const CompletionItem chosen = item;
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(u"completion:"_qs + QString::number(index))),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(8, 3),
                  .color = selected ? colors.backgroundActive : tk::Color::transparent(),
                  .child = make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                          .children = std::move(cells)})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = [onSelect, chosen] {
                 if (onSelect)
                     onSelect(chosen);
             }});
    }

    // Scrolls just enough to show the selected row.
    void revealSelected()
    {
        tk::ScrollPosition* position = m_scroll.hasClients() ? m_scroll.position() : nullptr;
        if (!position)
            return;
        // Works because all rows have the same height. With a viewport of 198 and offset 0, row 10
        // has its top at 240 and its bottom at 264, so the offset becomes 264 - 198 = 66. Going
        // back to row 2, whose top is 48, sets it to 48. A row already in full view leaves the
        // offset as it is.
        const double top = view().props().selectedIndex * AutocompleteOverlay::kRowHeight;
        double target = position->pixels();
        if (target > top)
            target = top;
        else if (top + AutocompleteOverlay::kRowHeight > target + position->viewportDimension())
            target = top + AutocompleteOverlay::kRowHeight - position->viewportDimension();
        // Keeps the target within the scroll range, for example when the index lies beyond the
        // last row.
        target = std::clamp(target, position->minScrollExtent(), position->maxScrollExtent());
        m_scroll.jumpTo(target);
    }

    tk::ScrollController m_scroll;
};

} // namespace

std::unique_ptr<tk::StateBase> AutocompleteOverlay::createState() const
{
    return std::make_unique<AutocompleteOverlayState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AutocompleteOverlay)
