/*
 * Builds the boxes that align, centre or pad a child, each by putting CSS on a wrapper around it.
 * Size travels upwards through fillsWidth and fillsHeight: a builder sets them on its node, and
 * the centring builder reads them from its child to choose between stretching and centring.
 * Children must therefore be complete before their wrapper is built. The centring builder also
 * changes the child's own styles. Both safe area builders share one padding computation.
 */
#include "web_render/align_builders.h"

#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <QStringList>

namespace quorl {

namespace {

WebNode* safeArea(WebNodeArena& nodes, const QuorlElement& element, WebNode* child)
{
    OrderedTextMap styles;
    styles.set(QStringLiteral("padding"), safeAreaPadding(element));
    return fillWrapper(nodes, std::move(styles), child);
}

} // namespace

QString safeAreaPadding(const QuorlElement& element)
{
    const std::optional<EdgeInsetsRecord<QString>> minimum = CssValueParser::edgeInsetsSides(
        ElementRead::objAt(element, web_params::key(u"minimum")).get());
    // The order is that of the CSS padding shorthand, which the joined values rely on. Each name
    // serves both as the element's field and as the suffix of the env() inset.
    const std::pair<const char16_t*, std::optional<QString>> sides[] = {
        {u"top", minimum ? std::optional(minimum->top) : std::nullopt},
        {u"right", minimum ? std::optional(minimum->right) : std::nullopt},
        {u"bottom", minimum ? std::optional(minimum->bottom) : std::nullopt},
        {u"left", minimum ? std::optional(minimum->left) : std::nullopt},
    };
    QStringList values;
    for (const auto& [side, least] : sides) {
        const bool noMinimum = !least || *least == u"0px";
        const std::optional<Value> enabled = ElementRead::read(element, side);
        // A side is switched off just by an explicit false; a missing or non-boolean value leaves
        // it on. Switched off, it still keeps its minimum.
        if (enabled && enabled->isBool() && !enabled->toBool()) {
            values.append(noMinimum ? QStringLiteral("0px") : *least);
            continue;
        }
        const QString inset = QStringLiteral("env(safe-area-inset-") + QString::fromUtf16(side) +
                              QStringLiteral(", 0px)");
        // With a minimum of 16px the top side becomes "max(16px, env(safe-area-inset-top, 0px))",
        // so the larger of the two wins; without one the inset stands alone.
        values.append(noMinimum ? inset : QStringLiteral("max(") + *least + u", " + inset + u')');
    }
    return values.join(u' ');
}

WebNode* AlignWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    // In a flex row, justify-content places the child horizontally and align-items vertically.
    const FlexAlignmentPair alignment = web_builders::alignmentAt(element, u"center");
    OrderedTextMap styles;
    styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    styles.set(QStringLiteral("justify-content"), alignment.justify);
    styles.set(QStringLiteral("align-items"), alignment.align);
    WebNode* node = web_builders::divWith(nodes, std::move(styles), child);
    // Without a factor the box takes all the room it gets on that axis.
    node->fillsWidth = !ElementRead::hasAt(element, web_params::key(u"widthFactor"));
    node->fillsHeight = !ElementRead::hasAt(element, web_params::key(u"heightFactor"));
    return node;
}

WebNode* CenterWebBuilder::build(WebNodeArena& nodes, QuorlElement&, WebNode* child) const
{
    const bool fillsHeight = child && child->fillsHeight;
    const bool fillsWidth = child && child->fillsWidth;
    bool capped = false;
    if (child) {
        // A layout builder's measuring box centres what it lays out.
        if (child->attributes.contains(u"data-quorl-size")) {
            child->styles.set(QStringLiteral("display"), QStringLiteral("grid"));
            child->styles.set(QStringLiteral("place-items"), QStringLiteral("center"));
        }
        // A child with a maximum width takes the width up to it and is centred as a block.
        capped = child->styles.contains(u"max-width");
        // A width the child already has is kept. The 100% lets the child grow up to its maximum
        // instead of shrinking to its content.
        if (capped)
            child->styles.setDefault(QStringLiteral("width"), QStringLiteral("100%"));
    }

    OrderedTextMap styles;
    // A capped child must not count as stretching, or it would sit at the start of the cell
    // instead of in the middle.
    const bool stretchesWidth = fillsWidth && !capped;
    if (fillsHeight || stretchesWidth) {
        styles.set(QStringLiteral("display"), QStringLiteral("grid"));
        // The first value is the vertical axis, the second the horizontal: a child that fills the
        // height but has a maximum width gets "stretch center", one that fills just the width gets
        // "center stretch".
        styles.set(QStringLiteral("place-items"),
                   (fillsHeight ? QStringLiteral("stretch") : QStringLiteral("center")) + u' ' +
                       (stretchesWidth ? QStringLiteral("stretch") : QStringLiteral("center")));
    } else {
        styles.set(QStringLiteral("display"), QStringLiteral("flex"));
        styles.set(QStringLiteral("align-items"), QStringLiteral("center"));
        styles.set(QStringLiteral("justify-content"), QStringLiteral("center"));
    }
    WebNode* node = web_builders::divWith(nodes, std::move(styles), child);
    // Set whatever the child does, since centring needs the spare room on both axes.
    node->fillsWidth = true;
    node->fillsHeight = true;
    return node;
}

WebNode* PaddingWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    // Without a readable padding the styles stay empty, and the child still goes through
    // fillWrapper.
    OrderedTextMap styles;
    if (std::optional<QString> padding = CssValueParser::edgeInsets(
            ElementRead::objAt(element, web_params::key(u"padding")).get()))
        styles.set(QStringLiteral("padding"), *padding);
    return fillWrapper(nodes, std::move(styles), child);
}

WebNode* SafeAreaWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const
{
    return safeArea(nodes, element, child);
}

WebNode* SliverSafeAreaWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                         WebNode* child) const
{
    return safeArea(nodes, element, child);
}

} // namespace quorl
