/*
 * Builds the HTML boxes that paint something around a single child. Each build reads its
 * parameters from the element, collects CSS declarations in an OrderedTextMap and moves that map
 * into a new wrapper node made from the arena. Unreadable or absent values either leave their
 * property out or take a fallback, so a wrapper is requested in each case. The builders differ
 * mainly in the wrapper: divWith gives a plain div without fill flags, while fillWrapper and
 * decoratedWrapper serve the others.
 */
#include "web_render/box_builders.h"

#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

namespace quorl {

namespace {

// The page's theme variable wins; white applies only where --backgroundSurface is not defined.
const QString kSurface = QStringLiteral("var(--backgroundSurface, #ffffff)");

// An absent parameter reaches the parser as a null Value, so the callers have a single empty
// result to handle, whether the colour is missing or unreadable.
std::optional<QString> colorAt(const QuorlElement& element, const char16_t* name)
{
    return CssValueParser::color(ElementRead::read(element, name).value_or(Value()));
}

std::optional<QString> radiusAt(const QuorlElement& element)
{
    return CssValueParser::borderRadius(
        ElementRead::objAt(element, web_params::key(u"borderRadius")).get());
}

} // namespace

WebNode* ClipRRectWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                    WebNode* child) const
{
    OrderedTextMap styles;
    // The hidden overflow does the clipping, and the radius only shapes its corners. Without a
    // readable radius the child is still clipped, to a square-cornered box.
    styles.set(QStringLiteral("overflow"), QStringLiteral("hidden"));
    if (std::optional<QString> radius = radiusAt(element))
        styles.set(QStringLiteral("border-radius"), *radius);
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* DecoratedBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                       WebNode* child) const
{
    // The reference is kept in a local because the raw pointer from get() is used by two calls and
    // must stay valid through both.
    const QuorlElementRef decoration = ElementRead::objAt(element, web_params::key(u"decoration"));
    return decoratedWrapper(nodes, CssValueParser::decoration(decoration.get()), child,
                            decoration.get());
}

WebNode* ColoredBoxWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                     WebNode* child) const
{
    OrderedTextMap styles;
    if (std::optional<QString> colour = colorAt(element, u"color"))
        styles.set(QStringLiteral("background"), *colour);
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* CircleAvatarWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                       WebNode* child) const
{
    // The parameter is a radius but CSS needs the full width: a radius of 32 gives 64 px, and an
    // absent or non-finite one counts as 20 and gives 40 px.
    const QString diameter =
        CssValueParser::px(web_builders::finiteNumberAt(element, u"radius").value_or(20) * 2);
    OrderedTextMap styles;
    styles.set(QStringLiteral("width"), diameter);
    styles.set(QStringLiteral("height"), diameter);
    // Half of equal sides makes a circle. The grid centres the child, and the hidden overflow cuts
    // whatever reaches past the round edge.
    styles.set(QStringLiteral("border-radius"), QStringLiteral("50%"));
    styles.set(QStringLiteral("display"), QStringLiteral("grid"));
    styles.set(QStringLiteral("place-items"), QStringLiteral("center"));
    styles.set(QStringLiteral("overflow"), QStringLiteral("hidden"));
    // Inside a flex row the avatar would otherwise be squeezed in width when room is short, and
    // the circle would become an oval.
    styles.set(QStringLiteral("flex-shrink"), QStringLiteral("0"));
    // The background shorthand resets the image, size and position, so it has to come before the
    // background-image declarations below. The colour then shows until the image loads or where it
    // is transparent.
    styles.set(QStringLiteral("background"),
               colorAt(element, u"backgroundColor").value_or(QStringLiteral("#bdbdbd")));
    if (std::optional<QString> colour = colorAt(element, u"foregroundColor"))
        styles.set(QStringLiteral("color"), *colour);
    // The address is quoted and escaped: an unquoted url() ends at the first ")" or blank of a
    // project path.
    if (std::optional<QString> url = CssValueParser::imageUrl(
            ElementRead::rawAt(element, web_params::key(u"backgroundImage")).value_or(Value()))) {
        styles.set(QStringLiteral("background-image"), CssValueParser::cssUrl(*url));
        styles.set(QStringLiteral("background-size"), QStringLiteral("cover"));
        styles.set(QStringLiteral("background-position"), QStringLiteral("center"));
    }
    return web_builders::divWith(nodes, std::move(styles), child);
}

WebNode* MaterialWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    OrderedTextMap styles;
    if (std::optional<QString> colour = colorAt(element, u"color"))
        styles.set(QStringLiteral("background"), *colour);
    const double elevation = web_builders::finiteNumberAt(element, u"elevation").value_or(0);
    // The elevation becomes the downward offset and twice that the blur: 4 gives an offset of 4 px
    // and a blur of 8 px. Zero and negative values get no shadow; CSS rejects a negative blur.
    if (elevation > 0)
        styles.set(QStringLiteral("box-shadow"),
                   QStringLiteral("0 ") + CssValueParser::px(elevation) + u' ' +
                       CssValueParser::px(elevation * 2) + QStringLiteral(" rgba(0,0,0,0.2)"));
    if (std::optional<QString> radius = radiusAt(element))
        styles.set(QStringLiteral("border-radius"), *radius);
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* BottomSheetWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                      WebNode* child) const
{
    OrderedTextMap sheetStyles;
    sheetStyles.set(QStringLiteral("background"),
                    colorAt(element, u"backgroundColor").value_or(kSurface));
    sheetStyles.set(QStringLiteral("border-radius"), QStringLiteral("16px 16px 0 0"));
    // The outer column centres its items instead of stretching them, so the sheet takes the width
    // of its content; this cap keeps it from growing wider than the column.
    sheetStyles.set(QStringLiteral("max-width"), QStringLiteral("100%"));
    const double elevation = web_builders::finiteNumberAt(element, u"elevation").value_or(0);
    // The negative offset throws the shadow upwards, onto the content above the sheet. Only the
    // blur grows with the elevation: 4 gives 6 px.
    if (elevation > 0)
        sheetStyles.set(QStringLiteral("box-shadow"), QStringLiteral("0 -2px ") +
                                                          CssValueParser::px(elevation * 1.5) +
                                                          QStringLiteral(" rgba(0,0,0,0.2)"));
    WebNode* sheet = web_builders::divWith(nodes, std::move(sheetStyles), child);

    // The sheet sits at the bottom of the room it is given, centred across.
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    styles.set(QStringLiteral("flex-direction"), QStringLiteral("column"));
    styles.set(QStringLiteral("justify-content"), QStringLiteral("flex-end"));
    styles.set(QStringLiteral("align-items"), QStringLiteral("center"));
    // Without the full height the column would be only as tall as the sheet, and flex-end would
    // have no free room to push it down. The percentage needs a parent with a definite height.
    styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    return web_builders::divWith(nodes, std::move(styles), sheet);
}

WebNode* DrawerWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    OrderedTextMap styles;
    styles.set(QStringLiteral("background"),
               colorAt(element, u"backgroundColor").value_or(kSurface));
    styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    // The shadow falls to the right, which suits a panel standing at the left edge.
    styles.set(QStringLiteral("box-shadow"), QStringLiteral("2px 0 8px rgba(0,0,0,0.2)"));
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* BottomAppBarWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                       WebNode* child) const
{
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    styles.set(QStringLiteral("align-items"), QStringLiteral("center"));
    // A minimum rather than a fixed height lets the bar grow with a taller child.
    styles.set(QStringLiteral("min-height"), QStringLiteral("56px"));
    styles.set(QStringLiteral("padding"), QStringLiteral("0 8px"));
    styles.set(QStringLiteral("background"), colorAt(element, u"color").value_or(kSurface));
    styles.set(QStringLiteral("box-shadow"), QStringLiteral("0 -1px 4px rgba(0,0,0,0.15)"));
    return web_builders::divWith(nodes, std::move(styles), child);
}

} // namespace quorl
