/*
 * Builds page nodes for pictures, icon glyphs and videos. An image starts as an "img" with its
 * sizes and styles and may then be turned into a repeating background box, an inline SVG or an
 * empty placeholder; the first case that applies decides. Sources and icon names that follow a
 * variable are written with their build-time value and also get bindings that update the node in
 * the browser. The icon path additionally collects the glyphs a reactive name may show. Video
 * elements get a tag and, separately, the styles of the box around it.
 */
#include "web_render/media_builders.h"

#include "assets/asset_ref.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_visitor.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/asset_url.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/icon_web_names.h"
#include "web_render/svg_markup.h"
#include "web_render/web_asset_hooks.h"
#include "web_render/web_image_size.h"

#include <cmath>

namespace quorl {

namespace {

using web_params::key;

// Sizes past this are no image a page can show; HTML size attributes must also fit an integer.
constexpr double kMaxImageSide = 100000;

// Reads one side of an image. A negative number or one above 100000 counts as not given, so the
// caller may use the file's own size instead; 0 and 100000 are both accepted. The upper bound also
// keeps the later cast to an integer in range.
std::optional<double> imageSide(const QuorlElement& element, const char16_t* name)
{
    const std::optional<double> side = web_builders::finiteNumberAt(element, key(name));
    if (!side || *side < 0 || *side > kMaxImageSide)
        return std::nullopt;
    return side;
}

// Maps a fit name to the CSS "object-fit" value. CSS has no value for fitting one side, so
// "fitWidth" and "fitHeight" become "cover". A missing or unknown name gives none, and the caller
// chooses what that means: an image writes no style, a video uses "contain".
std::optional<QString> objectFit(const std::optional<QString>& fit)
{
    if (fit == u"cover" || fit == u"fitWidth" || fit == u"fitHeight")
        return QStringLiteral("cover");
    if (fit == u"contain" || fit == u"fill" || fit == u"none")
        return *fit;
    if (fit == u"scaleDown")
        return QStringLiteral("scale-down");
    return std::nullopt;
}

// Maps a repeat name to its CSS value. "noRepeat" has a value too, but the image builder treats it
// like a missing one and keeps the ordinary "img".
std::optional<QString> backgroundRepeat(const std::optional<QString>& repeat)
{
    if (repeat == u"repeat")
        return QStringLiteral("repeat");
    if (repeat == u"repeatX")
        return QStringLiteral("repeat-x");
    if (repeat == u"repeatY")
        return QStringLiteral("repeat-y");
    if (repeat == u"noRepeat")
        return QStringLiteral("no-repeat");
    return std::nullopt;
}

// A picture that is no "img": the role and, when the element gives one, its label.
void markAsImage(WebNode& node, const QuorlElement& element)
{
    node.attributes.set(key(u"role"), QStringLiteral("img"));
    if (std::optional<QString> label = ElementRead::strAt(element, key(u"semanticLabel")))
        node.attributes.set(key(u"aria-label"), *label);
}

// Why the picture's fixed source shows nothing on the page, or none when it shows: a source the
// page cannot use, or a project file that is not there.
std::optional<QString> missingPicture(const std::optional<QString>& source,
                                      const std::optional<QString>& url)
{
    // The checks run from the simplest to the most costly: a blank source, then one without a page
    // address, then a project path whose file cannot be read. The later steps rely on the source
    // being present.
    if (!source || source->trimmed().isEmpty())
        return QStringLiteral("`Image` has no source; it shows nothing on the web");
    if (!url)
        return QStringLiteral("`Image`: the source «") + *source +
               QStringLiteral("» cannot be used on the web; it shows nothing");
    const QuorlAssetRef parsed = QuorlAssetRef::parse(source);
    const auto* project = parsed.as<QuorlProjectAsset>();
    const WebAssetHooks::HeadReader& head = WebAssetHooks::current().readAssetHead;
    // Without a head reader there is no way to look for the file, so a project path then counts as
    // present.
    if (project && head && !head(project->path))
        return QStringLiteral("`Image`: «") + project->path +
               QStringLiteral("» is not in the project; it shows nothing on the web");
    return std::nullopt;
}

// Writes the size styles and attributes: the intrinsic size of a project image when one side is
// missing, else the given sides.
void applyImageSizes(WebNode& node, const QuorlElement& element,
                     const std::optional<QString>& source)
{
    const std::optional<double> width = imageSide(element, u"width");
    const std::optional<double> height = imageSide(element, u"height");
    if (width)
        node.styles.set(key(u"width"), CssValueParser::px(width));
    if (height)
        node.styles.set(key(u"height"), CssValueParser::px(height));
    // The file's own size is looked up only when a side is missing, since two given sides already
    // settle the box.
    std::optional<QuorlImageSize> intrinsic;
    if (!width || !height)
        intrinsic = webImageSize(source);
    // The attributes carry the file's size while the styles carry the wanted one, so the browser
    // knows the proportions before the picture loads. For a file of 800 by 400 with a width of
    // 200, the attributes are 800 and 400, the width style is 200 pixels and the height is "auto",
    // which comes out as 100.
    if (intrinsic) {
        node.attributes.set(key(u"width"), QString::number(intrinsic->width));
        node.attributes.set(key(u"height"), QString::number(intrinsic->height));
        if (!width)
            node.styles.set(key(u"width"), QStringLiteral("auto"));
        if (!height)
            node.styles.set(key(u"height"), QStringLiteral("auto"));
        return;
    }
    // With no file size to use, the given sides become the attributes. They must be whole numbers,
    // so 120.7 is written as 120 here, while the style above was made from the unrounded number.
    if (width)
        node.attributes.set(key(u"width"), QString::number(static_cast<qint64>(*width)));
    if (height)
        node.attributes.set(key(u"height"), QString::number(static_cast<qint64>(*height)));
}

// The variable or reactive expression a parameter follows, or none.
std::optional<Value> reactiveSource(const QuorlElement& element, const Value& name)
{
    // Works on the raw value, not the evaluated one, because a binding needs the variable or
    // expression itself as its source. An expression that is not reactive has a fixed result, so
    // it gives none.
    const std::optional<Value> raw = ElementRead::rawAt(element, name);
    if (!raw)
        return std::nullopt;
    if (quorlVariableOf(*raw))
        return raw;
    if (const auto expression = raw->hostAs<QuorlExpressionContext>();
        expression && expression->isReactive())
        return raw;
    return std::nullopt;
}

// Collects the texts an icon name expression can take; none stands for "unknown".
class IconNames final : public ExpressionVisitor<std::optional<QSet<QString>>> {
public:
    using Names = std::optional<QSet<QString>>;

    // A literal that is not text, such as a number, names no icon and makes the result unknown.
    Names literal(const Value& value) override
    {
        if (!value.isString())
            return std::nullopt;
        return QSet<QString>{value.toString()};
    }
    // What a variable, argument, assignment or call yields is not known at build time. The empty
    // braces here make an empty optional, meaning "unknown", and not an empty set of names.
    Names readVariable(const std::shared_ptr<QuorlSubscribeVariable>&) override { return {}; }
    Names argument(const QString&) override { return {}; }
    Names increment(const std::shared_ptr<QuorlSubscribeVariable>&) override { return {}; }
    Names decrement(const std::shared_ptr<QuorlSubscribeVariable>&) override { return {}; }
    Names assign(const std::shared_ptr<QuorlSubscribeVariable>&, Names) override { return {}; }
    // The condition itself is ignored, since either branch may be shown: a choice between "check"
    // and "close" gives both names. One unknown branch makes the whole result unknown.
    Names conditional(Names, Names then, Names otherwise) override
    {
        if (!then || !otherwise)
            return std::nullopt;
        return then->unite(*otherwise);
    }
    Names subscript(Names, Names) override { return {}; }
    Names binary(ExprBinaryOp op, Names left, Names right) override
    {
        // Other operators, such as joining two texts, can form a name that neither side holds, so
        // their result is unknown.
        if (op != ExprBinaryOp::ifNull || !right)
            return std::nullopt;
        return left ? left->unite(*right) : right;
    }
    Names call(const QString&, std::vector<Names>, Named) override { return {}; }
    Names templateString(std::optional<Names>) override { return {}; }
    Names unsupported(const QString&) override { return {}; }
};

} // namespace

std::optional<Binding> imageSourceBinding(const QuorlElement& element)
{
    std::optional<Value> source;
    // The first key that is written decides, in the order "src", "url", first positional value.
    // The loop stops there even when that value is fixed, so a fixed "src" beside a reactive "url"
    // gives no binding.
    for (const Value& name : {Value(key(u"src")), Value(key(u"url")), Value(std::int64_t(0))}) {
        if (ElementRead::rawAt(element, name)) {
            source = reactiveSource(element, name);
            break;
        }
    }
    if (!source)
        return std::nullopt;
    Binding binding;
    binding.target = BindTarget::attribute;
    binding.name = QStringLiteral("src");
    binding.source = *source;
    // Does in the browser what a build-time address cannot do for a changing value: "img/a.png"
    // becomes "/img/a.png", while "/img/a.png" and a "data:" address stay as they are. A null
    // value becomes the empty text.
    binding.valueWrapper = QStringLiteral(
        "(function (_p) { var _s = _p == null ? '' : String(_p); return _s === '' || "
        "/^[a-z][a-z0-9+.-]*:/i.test(_s) || _s.charAt(0) === '/' ? _s : '/' + _s; })($1)");
    return binding;
}

// The walk returns an optional around the visitor's own optional. Both kinds of "none" are folded
// into one, so callers have a single "unknown" to test.
std::optional<QSet<QString>> iconNamesOf(const QuorlExpressionContext& expression)
{
    IconNames visitor;
    std::optional<std::optional<QSet<QString>>> names = expression.acceptRoot(visitor);
    return names ? *names : std::nullopt;
}

// The order of the steps matters: sizes and shared styles are written first because the later
// shapes keep them, and each return below ends the choice of shape.
WebNode* ImageWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    const std::optional<QString> source = quorlImageSource(element);
    const std::optional<QString> url = quorlAssetUrl(source);
    WebNode* node = nodes.make(QStringLiteral("img"));
    if (url)
        node->attributes.set(key(u"src"), *url);
    node->attributes.set(key(u"loading"), QStringLiteral("lazy"));
    node->attributes.set(key(u"decoding"), QStringLiteral("async"));
    applyImageSizes(*node, element, source);
    if (std::optional<QString> fit = objectFit(ElementRead::strAt(element, key(u"fit"))))
        node->styles.set(key(u"object-fit"), *fit);
    const std::optional<QString> position =
        quorlAlignmentToCss(ElementRead::strAt(element, key(u"alignment")));
    if (position)
        node->styles.set(key(u"object-position"), *position);
    // An opacity of 1 or more needs no style, and a negative one is written as 0.
    if (const std::optional<double> opacity =
            web_builders::finiteNumberAt(element, key(u"opacity"));
        opacity && *opacity < 1)
        node->styles.set(key(u"opacity"), CssValueParser::trim(std::max(*opacity, 0.0)));
    if (std::optional<QString> label = ElementRead::strAt(element, key(u"semanticLabel"));
        label && !label->isEmpty())
        node->attributes.set(key(u"alt"), *label);

    const std::optional<QString> repeat =
        backgroundRepeat(ElementRead::strAt(element, key(u"repeat")));
    // An "img" cannot tile its picture, so a repeating image becomes a box with a background. This
    // needs an address; without one the element goes on to the later cases.
    if (repeat && *repeat != u"no-repeat" && url) {
        node->tag = QStringLiteral("div");
        // Attributes such as "src" and "loading" belong to an "img" and are dropped with the tag.
        // The role and label must be set after this, or they would be lost as well.
        node->attributes = OrderedTextMap();
        markAsImage(*node, element);
        node->styles.remove(u"object-fit");
        node->styles.remove(u"object-position");
        node->styles.set(key(u"background-image"), CssValueParser::cssUrl(*url));
        node->styles.set(key(u"background-repeat"), *repeat);
        node->styles.set(key(u"background-position"),
                         position.value_or(QStringLiteral("left top")));
        return node;
    }

    // An SVG loaded through an "img" does not take on the page's text colour, so its markup is
    // placed in the node and the colour set on the span around it. If the colour cannot be read or
    // there is no markup, the image stays an "img".
    if (const std::optional<QString> colour = CssValueParser::color(
            ElementRead::read(element, key(u"currentColor")).value_or(Value()))) {
        if (const std::optional<QString> markup = svgMarkup(source)) {
            node->tag = QStringLiteral("span");
            node->attributes = OrderedTextMap();
            markAsImage(*node, element);
            node->styles.set(key(u"color"), *colour);
            node->styles.set(key(u"display"), QStringLiteral("block"));
            node->html = sizedSvg(*markup);
            return node;
        }
    }

    // Returns before the check for a missing picture, because a source that follows a variable may
    // have nothing to show at build time and still get a value on the page.
    if (std::optional<Binding> binding = imageSourceBinding(element)) {
        node->bindings.push_back(std::move(*binding));
        return node;
    }
    // A fixed source the page cannot show: the author hears why, and the page keeps the space
    // without an image that has nothing to load or loads what is not there.
    if (const std::optional<QString> problem = missingPicture(source, url)) {
        if (const WebAssetHooks::PictureNotice& notice = WebAssetHooks::current().onMissingPicture)
            notice(*problem);
        node->tag = QStringLiteral("span");
        const OrderedTextMap attributes = std::exchange(node->attributes, OrderedTextMap());
        markAsImage(*node, element);
        for (const char16_t* size : {u"width", u"height"}) {
            if (const QString* value = attributes.find(size))
                node->styles.setDefault(key(size), *value + QStringLiteral("px"));
        }
        // A plain span is inline and would ignore its width and height, so the reserved space
        // would collapse.
        node->styles.set(key(u"display"), QStringLiteral("inline-block"));
    }
    return node;
}

// The same length is used for the font size and both sides, which keeps the box square. The
// ligature is written twice, as the text that the icon font draws and as "data-icon"; code that
// changes one must change the other, as the icon builder's two bindings do.
WebNode* iconGlyph(WebNodeArena& nodes, const QString& slug, const QString& ligature, double size)
{
    WebNode* node = nodes.make(QStringLiteral("span"));
    const QString side = CssValueParser::px(size);
    node->styles.set(key(u"font-size"), side);
    node->styles.set(key(u"width"), side);
    node->styles.set(key(u"height"), side);
    node->attributes.set(key(u"class"),
                         QStringLiteral("quorl-icon ") + IconWebNames::slugClass(slug));
    node->attributes.set(key(u"data-icon"), ligature);
    node->text = ligature;
    return node;
}

// Passes the name through the ligature conversion first, whereas iconGlyph expects a finished
// ligature.
WebNode* materialGlyph(WebNodeArena& nodes, const QString& name, double size)
{
    return iconGlyph(nodes, QStringLiteral("material"), IconWebNames::ligature(name), size);
}

WebNode* IconWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    const QString slug =
        ElementRead::strAt(element, key(u"font")).value_or(QStringLiteral("material"));
    // The glyph style ("outlined", "rounded", ...); a "#style" object under the same key is none.
    const std::optional<QString> style = ElementRead::strAt(element, key(u"style"));
    // The name is the first positional text or expression; an object written first (a "#style")
    // is not one.
    const std::optional<Value> first = ElementRead::rawAt(element, std::int64_t(0));
    const bool positionalName =
        first && (first->isString() || ElementRead::exprAt(element, std::int64_t(0)));
    // The name, the expression and the binding's source are all read under this one key, so the
    // glyph drawn at build time and the one set later come from the same value.
    const Value nameKey = positionalName ? Value(std::int64_t(0)) : Value(key(u"icon"));
    const QString name = ElementRead::strAt(element, nameKey).value_or(QString());
    const QString ligature = IconWebNames::ligature(name, slug, style);

    // A missing or negative size becomes 24; a size of 0 is kept.
    double size = web_builders::finiteNumberAt(element, key(u"size")).value_or(24);
    if (size < 0)
        size = 24;
    WebNode* node = iconGlyph(nodes, slug, ligature, size);
    if (std::optional<QString> colour =
            CssValueParser::color(ElementRead::read(element, key(u"color")).value_or(Value())))
        node->styles.set(key(u"color"), *colour);
    // A label names the glyph as a picture; a plain span may not carry one.
    if (std::optional<QString> label = ElementRead::strAt(element, key(u"label"))) {
        node->attributes.set(key(u"role"), QStringLiteral("img"));
        node->attributes.set(key(u"aria-label"), *label);
    }

    // A fixed name is finished here; what follows serves names that can change on the page.
    const auto expression = ElementRead::exprAt(element, nameKey);
    if (!expression || !expression->isReactive())
        return node;
    // The dereference relies on the expression just found under the same key.
    const Value source = *ElementRead::rawAt(element, nameKey);
    // Made from the same set and style as the build-time ligature, so a changed name is converted
    // for the same font.
    const QString script = IconWebNames::ligatureJs(slug, style);
    Binding text;
    text.target = BindTarget::text;
    text.source = source;
    text.valueWrapper = script;
    // Copied before the first binding is moved away below, so both share the source and the
    // conversion and differ in their target.
    Binding attribute = text;
    attribute.target = BindTarget::attribute;
    attribute.name = QStringLiteral("data-icon");
    node->bindings.push_back(std::move(text));
    node->bindings.push_back(std::move(attribute));
    QStringList ligatures;
    // When the possible names are unknown the list stays empty, and the node then carries just the
    // ligature it was built with.
    for (const QString& possible : iconNamesOf(*expression).value_or(QSet<QString>()))
        ligatures.append(IconWebNames::ligature(possible, slug, style));
    // A QSet has no fixed order, so sorting keeps the list the same from one build to the next.
    ligatures.sort();
    node->iconLigatures = ligatures;
    return node;
}

namespace VideoTag {

// The tag fills its parent in both directions, so the visible size comes from the box that
// boxStyles describes, and the fit decides how the picture sits inside it.
WebNode* build(WebNodeArena& nodes, const QuorlElement& element)
{
    WebNode* node = nodes.make(QStringLiteral("video"));
    node->styles.set(key(u"width"), QStringLiteral("100%"));
    node->styles.set(key(u"height"), QStringLiteral("100%"));
    node->styles.set(key(u"display"), QStringLiteral("block"));
    node->styles.set(key(u"background"), QStringLiteral("#000"));
    std::optional<QString> fit;
    if (const QuorlElementRef surface = ElementRead::objAt(element, key(u"surface")))
        fit = objectFit(ElementRead::strAt(*surface, key(u"fit")));
    node->styles.set(key(u"object-fit"), fit.value_or(QStringLiteral("contain")));
    // This is a boolean attribute: its presence is what counts, so the value is empty.
    node->attributes.set(key(u"playsinline"), QString());
    node->attributes.set(key(u"preload"), QStringLiteral("metadata"));
    if (std::optional<QString> poster = quorlAssetUrl(ElementRead::strAt(element, key(u"poster"))))
        node->attributes.set(key(u"poster"), *poster);
    return node;
}

// Sizes the box from the element's "surface" object. Without one, the three numbers stay unset and
// the box takes the default ratio.
OrderedTextMap boxStyles(const QuorlElement& element)
{
    OrderedTextMap styles;
    styles.set(key(u"position"), QStringLiteral("relative"));
    const QuorlElementRef surface = ElementRead::objAt(element, key(u"surface"));
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> ratio;
    if (surface) {
        width = web_builders::finiteNumberAt(*surface, key(u"width"));
        height = web_builders::finiteNumberAt(*surface, key(u"height"));
        ratio = web_builders::finiteNumberAt(*surface, key(u"aspectRatio"));
    }
    if (width)
        styles.set(key(u"width"), CssValueParser::px(width));
    if (height)
        styles.set(key(u"height"), CssValueParser::px(height));
    // The ratio is written only when neither side is given, and 16 to 9 stands in when the surface
    // names none. With a width of 640 alone, an "aspectRatio" on the surface is not written.
    if (!width && !height)
        styles.set(key(u"aspect-ratio"), CssValueParser::trim(ratio.value_or(16.0 / 9.0)));
    return styles;
}

} // namespace VideoTag

} // namespace quorl
