/*
 * Builds an expandable list row from an element's children and parameters. Children whose written
 * "id" names a part of the row fill the matching slot; the others are built in document order as
 * the content shown on expanding. Both groups go into one set of props, to which the optional
 * looks are added just when they are written, so that the toolkit's own defaults hold otherwise.
 */
#include "render/builders/tiles/expansion_tile_builder.h"

#include "render/builders/builder_reads.h"
#include "render/builders/choices/choice_builders.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"

#include "toolkit/material/expansion_tile.h"
#include "toolkit/painting/outlined_borders.h"

#include <QStringList>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// Has to list the same ids that build looks up for its slots. An id looked up but absent here
// would show its child twice, in the row and below it; an id listed here but not looked up would
// make its child vanish.
const QStringList kExpansionTileParts = {u"title"_qs, u"subtitle"_qs, u"leading"_qs,
                                         u"trailing"_qs};

tk::ViewPtr expansionTilePart(const std::vector<QuorlElementRef>& children, const QString& id)
{
    // Null when no child has the id, which leaves the slot empty.
    const QuorlElementRef child = getChildById(children, Value(id));
    return child ? buildWidgetFromQuorlElement(child) : nullptr;
}

// Whether the child's own "id", as written, names one of the row's parts.
bool isExpansionTilePart(const QuorlElementRef& child)
{
    const Value id = quorlWrittenParam(child, u"id"_qs);
    return id.isString() && kExpansionTileParts.contains(id.toString());
}

std::shared_ptr<const tk::ShapeBorder> expansionTileShape(const QuorlParams& p, const QString& key)
{
    // Null when no shape object is written, so no border is imposed on the tile.
    if (const QuorlParamsRef shape = object(p, key))
        return parseOutlinedBorder(*shape);
    return nullptr;
}

} // namespace

tk::CrossAxisAlignment QuorlExpansionTileBuilder::parseExpandedCrossAxisAlignment(QStringView text)
{
    if (text == u"start")
        return tk::CrossAxisAlignment::start;
    if (text == u"end")
        return tk::CrossAxisAlignment::end;
    if (text == u"stretch")
        return tk::CrossAxisAlignment::stretch;
    return tk::CrossAxisAlignment::center;
}

std::optional<tk::Alignment> QuorlExpansionTileBuilder::expandedAlignment(const QuorlParams& params)
{
    // The tile takes a plain alignment, so a directional one must be resolved here. With left to
    // right, a start alignment ends up on the left, whatever the direction of the surrounding
    // text.
    if (const std::optional<tk::AlignmentGeometry> read =
            alignment(params, u"expandedAlignment"_qs))
        return read->resolve(tk::TextDirection::ltr);
    return std::nullopt;
}

tk::ViewPtr QuorlExpansionTileBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    std::vector<tk::ViewPtr> expanded;
    for (const QuorlElementRef& child : children) {
        // Parts are placed in their slots further down and must not be built here as well. If two
        // children carry the same part id, both are skipped here and just one of them fills the
        // slot.
        if (isExpansionTilePart(child))
            continue;
        // A child that builds to nothing is dropped, so the list holds no null views.
        if (tk::ViewPtr view = buildWidgetFromQuorlElement(child))
            expanded.push_back(std::move(view));
    }
    // The title is the one slot that gets an empty box when its child is missing; the other three
    // are passed on as null.
    tk::ExpansionTile::Props props{
        .key = p.getWidgetKey(),
        .leading = expansionTilePart(children, u"leading"_qs),
        .title = childOrEmptyBox(expansionTilePart(children, u"title"_qs)),
        .subtitle = expansionTilePart(children, u"subtitle"_qs),
        .trailing = expansionTilePart(children, u"trailing"_qs),
        .children = std::move(expanded),
        .initiallyExpanded = p.getValue<bool>(Value(u"initiallyExpanded"_qs), false),
        .maintainState = p.getValue<bool>(Value(u"maintainState"_qs), false),
        .expandedAlignment = expandedAlignment(p),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .collapsedBackgroundColor = p.getColor(Value(u"collapsedBackgroundColor"_qs)),
        .textColor = p.getColor(Value(u"textColor"_qs)),
        .collapsedTextColor = p.getColor(Value(u"collapsedTextColor"_qs)),
        .iconColor = p.getColor(Value(u"iconColor"_qs)),
        .collapsedIconColor = p.getColor(Value(u"collapsedIconColor"_qs)),
        .shape = expansionTileShape(p, u"shape"_qs),
        .collapsedShape = expansionTileShape(p, u"collapsedShape"_qs),
        .dense = p.get<bool>(Value(u"dense"_qs)),
    };
    if (const std::optional<tk::EdgeInsets> padding = insets(p, u"tilePadding"_qs))
        props.tilePadding = *padding;
    if (const std::optional<tk::EdgeInsets> padding = insets(p, u"childrenPadding"_qs))
        props.childrenPadding = *padding;
    // The parser turns unknown words into centre, so it runs only on a written value; an absent
    // one keeps the default of the props instead.
    if (const std::optional<QString> cross =
            p.get<QString>(Value(u"expandedCrossAxisAlignment"_qs)))
        props.expandedCrossAxisAlignment = parseExpandedCrossAxisAlignment(*cross);
    if (const std::optional<QString> clip = p.get<QString>(Value(u"clipBehavior"_qs)))
        props.clipBehavior = parseClip(*clip);
    // Density is read from an object, so a value of another form, such as a bare word, leaves the
    // default in place.
    if (const QuorlParamsRef density = object(p, u"visualDensity"_qs))
        props.visualDensity = parseVisualDensity(*density);
    // The tile gives its ink the theme's feedback; the flag is read for documents written for a
    // platform that can turn it off.
    (void)p.get<bool>(Value(u"enableFeedback"_qs));
    return tk::make<tk::ExpansionTile>(std::move(props));
}

} // namespace quorl
