/*
 * Builds the rows and the sections of grouped lists. A tile lines up its optional parts and
 * becomes a focusable button only when it has a tap handler; its state holds just the pressed and
 * focused flags, which the build turns into a background colour. A section takes ready views as
 * rows, puts separators between them and frames them with header, footer and page background. The
 * section paints the box behind the rows, and a resting tile without a colour of its own stays
 * transparent to let it show.
 */
#include "toolkit/cupertino/cupertino_list.h"

#include "toolkit/cupertino/cupertino_control.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/semantics_views.h"

namespace tk {

namespace {

class CupertinoListTileState final : public State<CupertinoListTile> {
public:
    // Fills the row from start to end. Each optional part brings its own gap along, so an absent
    // one leaves no hole.
    ViewPtr build(BuildContext& context) override
    {
        const CupertinoListTile::Props& p = view().props();
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        const TextStyle base = *theme.textStyle;
        const TextStyle grey =
            base.merge(TextStyle{.color = theme.resolveColor(ios::kSecondaryLabel)});
        std::vector<ViewPtr> row;
        if (p.leading) {
            // The fixed square keeps the titles of neighbouring tiles in line even when their
            // leading views differ in size.
            row.push_back(make<SizedBox>({.width = ios::kListTileLeadingSize,
                                          .height = ios::kListTileLeadingSize,
                                          .child = make<Center>({.child = p.leading})}));
            row.push_back(make<SizedBox>({.width = ios::kListTileLeadingGap}));
        }
        // The title's place is always filled, with an empty box if need be, so a subtitle is never
        // the first entry.
        std::vector<ViewPtr> texts{
            make<DefaultTextStyle>({.style = base,
                                    .overflow = TextOverflow::ellipsis,
                                    .maxLines = 1,
                                    .child = p.title ? p.title : make<SizedBox>({})})};
        if (p.subtitle) {
            texts.push_back(make<DefaultTextStyle>({.style = grey.merge(TextStyle{.fontSize = 15}),
                                                    .overflow = TextOverflow::ellipsis,
                                                    .maxLines = 1,
                                                    .child = p.subtitle}));
        }
        // Takes the width the other parts leave over. That gives the texts the bounded width their
        // ellipsis needs and pushes the info and trailing views to the end of the row.
        row.push_back(
            make<Expanded>({.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                   .crossAxisAlignment = CrossAxisAlignment::start,
                                                   .children = std::move(texts)})}));
        if (p.additionalInfo) {
            row.push_back(make<SizedBox>({.width = 6}));
            // Does not flex, so it keeps its natural width and a long title is shortened first.
            row.push_back(
                make<DefaultTextStyle>({.style = grey, .maxLines = 1, .child = p.additionalInfo}));
        }
        if (p.trailing) {
            row.push_back(make<SizedBox>({.width = 6}));
            row.push_back(p.trailing);
        }
        const double minHeight =
            p.subtitle ? ios::kListTileMinHeightWithSubtitle : ios::kListTileMinHeight;
        std::optional<Color> background = p.backgroundColor;
        // Press and focus override the tile's own colour. With no colours given, a pressed tile
        // gets the theme's activated colour and a released one falls back to transparent below.
        if (m_pressed || m_focused)
            background =
                p.backgroundColorActivated.value_or(theme.resolveColor(ios::kListTileActivated));
        ViewPtr tile = make<ConstrainedBox>(
            {.constraints = BoxConstraints{0, kInfinity, minHeight, kInfinity},
             .child =
                 make<Padding>({.padding = p.padding.value_or(EdgeInsetsDirectional::only(
                                    ios::kListTilePaddingStart, 0, ios::kListTilePaddingEnd, 0)),
                                .child = make<Row>({.children = std::move(row)})})});
        tile = make<ColoredBox>(
            {.color = background.value_or(Color::transparent()), .child = std::move(tile)});
        // Without a handler the tile is returned unwrapped, so it takes no focus and is not
        // announced as a button.
        if (!p.onTap)
            return tile;
        // Tab reaches a tappable tile and Enter or Space taps it; the focused one shows the
        // activated colour.
        SemanticsProperties semantics;
        semantics.set(SemanticsFlag::button, true);
        return wrapCupertinoControl(
            {.semantics = semantics,
             .onActivate =
                 [this] {
                     // Cleared before the handler runs, since the handler may remove this tile.
                     setPressed(false);
                     // Read again at tap time, so a handler replaced by a later build is the one
                     // that runs, and one that has gone is skipped.
                     if (const auto& tap = view().props().onTap)
                         guarded(u"a CupertinoListTile's onTap"_qs, tap);
                 },
             .onTapDown = [this](const TapDownDetails&) { setPressed(true); },
             .onTapCancel = [this] { setPressed(false); },
             .onShowFocusHighlight =
                 [this](bool focused) {
                     if (focused != m_focused && mounted())
                         setState([&] { m_focused = focused; });
                 },
             .child = std::move(tile)});
    }

private:
    // Skips an unchanged flag to avoid a needless rebuild, and an unmounted state, on which
    // setState must not be called.
    void setPressed(bool pressed)
    {
        if (pressed != m_pressed && mounted())
            setState([&] { m_pressed = pressed; });
    }
    bool m_pressed = false;
    bool m_focused = false;
};

} // namespace

// Header, box and footer are each left out when absent. With no children the box goes together
// with its margin, so no blank strip remains.
ViewPtr CupertinoListSection::build(BuildContext& context) const
{
    const CupertinoThemeData theme = CupertinoTheme::of(context);
    const TextStyle grey = theme.textStyle->merge(TextStyle{
        .color = theme.resolveColor(ios::kSecondaryLabel), .fontSize = ios::kFootnoteFontSize});
    // The header and footer lie outside the padded box, so the margin has to be added by hand: a
    // left margin of 16 moves their text 16 further in, along with the rows.
    const double textStart = ios::kListSectionInsetHorizontal + m_props.margin.left;
    std::vector<ViewPtr> parts;
    if (m_props.header) {
        parts.push_back(make<Padding>(
            {.padding = EdgeInsets::only(textStart, ios::kListHeaderPaddingTop, textStart,
                                         ios::kListHeaderPaddingBottom),
             .child = make<DefaultTextStyle>({.style = grey, .child = m_props.header})}));
    }
    if (!m_props.children.empty()) {
        const Color separator =
            m_props.separatorColor.value_or(theme.resolveColor(ios::kSeparator));
        std::vector<ViewPtr> rows;
        for (std::size_t i = 0; i < m_props.children.size(); ++i) {
            // A separator goes before each row but the first, so three rows get two. Only its
            // start side is inset, and the directional padding swaps sides in right-to-left text.
            if (i > 0) {
                rows.push_back(make<Padding>(
                    {.padding = EdgeInsetsDirectional::only(ios::kListTilePaddingStart, 0, 0, 0),
                     .child = make<SizedBox>({.height = ios::kHairline,
                                              .child = make<ColoredBox>({.color = separator})})}));
            }
            rows.push_back(m_props.children[i]);
        }
        ViewPtr box = make<ColoredBox>(
            {.color = theme.resolveColor(ios::kSecondarySystemGroupedBackground),
             .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                    .crossAxisAlignment = CrossAxisAlignment::stretch,
                                    .children = std::move(rows)})});
        // A box that runs from edge to edge keeps square corners, and a top or bottom margin alone
        // does not round it. The clip is needed because rows paint their own backgrounds into the
        // corners.
        if (m_props.margin.left > 0 || m_props.margin.right > 0) {
            box = make<ClipRRect>(
                {.borderRadius = BorderRadius::circular(ios::kListSectionRadius), .child = box});
        }
        parts.push_back(make<Padding>({.padding = m_props.margin, .child = std::move(box)}));
    }
    if (m_props.footer) {
        parts.push_back(make<Padding>(
            {.padding = EdgeInsets::only(textStart, ios::kListFooterPaddingTop, textStart, 0),
             .child = make<DefaultTextStyle>({.style = grey, .child = m_props.footer})}));
    }
    return make<ColoredBox>(
        {.color =
             m_props.backgroundColor.value_or(theme.resolveColor(ios::kSystemGroupedBackground)),
         .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                .crossAxisAlignment = CrossAxisAlignment::stretch,
                                .children = std::move(parts)})});
}

std::unique_ptr<StateBase> CupertinoListTile::createState() const
{
    return std::make_unique<CupertinoListTileState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoListSection)
TK_DEFINE_VIEW_FACTORY(tk::CupertinoListTile)
