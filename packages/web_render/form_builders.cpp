/*
 * Builds the web nodes of text fields, form fields and their form. A field goes through two steps:
 * buildInput() makes the input or textarea with its attributes, bindings and text styles and
 * collects the outer box's declarations apart, then assemble() puts those on the input itself or
 * on a box around it, and adds a row below for error, helper and counter. The parameters found at
 * the start travel through both steps in FieldParts. A form field adds its name, rules and save
 * binding between the two steps, and hands assemble() an error slot.
 */
#include "web_render/form_builders.h"

#include "base/json.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/css_text_check.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/number_format.h"

#include <QStringList>

#include <cassert>
#include <cmath>

namespace quorl {

namespace {

using web_builders::textAt;
using web_builders::textOf;
using web_params::key;

// The key of an object's first positional parameter, which holds the word that tells a keyboard
// type, a border or a decoration from others of its sort.
const Value kFirst = Value(std::int64_t(0));

// The field's own parameters and its decoration's, each found in one walk: a field reads some
// fifty names, nearly all of them absent.
enum class FieldParam : std::uint8_t {
    decoration,
    obscureText,
    maxLines,
    hint,
    placeholder,
    value,
    initialValue,
    keyboardType,
    autofillHints,
    autofocus,
    textCapitalization,
    autocorrect,
    enableSuggestions,
    textDirection,
    showCursor,
    enableInteractiveSelection,
    minLines,
    onChanged,
    onSubmitted,
    textInputAction,
    enabled,
    readOnly,
    maxLength,
    style,
    textAlign,
    cursorColor,
    expands,
    count
};

// The names stand in the order of the FieldParam enumerators; add, remove or move a name in both
// places together.
constexpr ParamNames kFieldParamNames({u"decoration",
                                       u"obscureText",
                                       u"maxLines",
                                       u"hint",
                                       u"placeholder",
                                       u"value",
                                       u"initialValue",
                                       u"keyboardType",
                                       u"autofillHints",
                                       u"autofocus",
                                       u"textCapitalization",
                                       u"autocorrect",
                                       u"enableSuggestions",
                                       u"textDirection",
                                       u"showCursor",
                                       u"enableInteractiveSelection",
                                       u"minLines",
                                       u"onChanged",
                                       u"onSubmitted",
                                       u"textInputAction",
                                       u"enabled",
                                       u"readOnly",
                                       u"maxLength",
                                       u"style",
                                       u"textAlign",
                                       u"cursorColor",
                                       u"expands"});
// Compares the counts only: two names swapped against their enumerators would still compile and
// make one parameter read as the other.
static_assert(kFieldParamNames.size() == std::size_t(FieldParam::count));

using FieldParams = NamedParams<FieldParam, std::size_t(FieldParam::count)>;

enum class DecorationParam : std::uint8_t {
    hintText,
    hintStyle,
    isCollapsed,
    enabled,
    disabledBorder,
    errorText,
    errorBorder,
    enabledBorder,
    border,
    focusedBorder,
    labelText,
    labelStyle,
    floatingLabelBehavior,
    filled,
    fillColor,
    isDense,
    contentPadding,
    constraints,
    prefixText,
    suffixText,
    helperText,
    counterText,
    count
};

constexpr ParamNames kDecorationParamNames(
    {u"hintText",   u"hintStyle",      u"isCollapsed",           u"enabled",    u"disabledBorder",
     u"errorText",  u"errorBorder",    u"enabledBorder",         u"border",     u"focusedBorder",
     u"labelText",  u"labelStyle",     u"floatingLabelBehavior", u"filled",     u"fillColor",
     u"isDense",    u"contentPadding", u"constraints",           u"prefixText", u"suffixText",
     u"helperText", u"counterText"});
// As for the field's names, this catches a missing or surplus name but not a wrong order.
static_assert(kDecorationParamNames.size() == std::size_t(DecorationParam::count));

using DecorationParams = NamedParams<DecorationParam, std::size_t(DecorationParam::count)>;

// A field's parameters and its decoration's (all absent without one).
struct FieldReads {
    // In the initialiser list `decoration` is the constructor's pointer, which hides the member of
    // that name, so the test asks whether the field has a decoration object at all.
    FieldReads(const FieldParams& field, const QuorlElement* decoration)
        : field(field)
        , decoration(decoration ? DecorationParams(*decoration, kDecorationParamNames)
                                : DecorationParams())
    {}
    FieldParams field;
    DecorationParams decoration;
};

// The declarations of a field's outer box (height, padding, fill, limits, rings, radius), each
// name once, in order. Kept in place rather than in a map of their own: they are only carried from
// the input to the box and copied onto it.
class FieldBoxStyles {
public:
    using Entry = std::pair<QString, QString>;
    // A name the list does not hold yet; at most as many as a box can have.
    void add(const QString& name, QString value)
    {
        assert(m_size < m_entries.size());
        m_entries[m_size++] = {name, std::move(value)};
    }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] Entry* begin() { return m_entries.data(); }
    // Ends after the entries added so far, so a loop over the list does not meet the unused slots.
    [[nodiscard]] Entry* end() { return m_entries.data() + m_size; }

private:
    // boxGeometry() adds at most eleven: height, padding, background, four size limits, shadow,
    // radius and the focus and error rings. A declaration added there counts against this size.
    std::array<Entry, 12> m_entries;
    std::size_t m_size = 0;
};

// The input and what the field's box needs around it.
struct FieldParts {
    explicit FieldParts(const FieldReads& reads)
        : reads(reads)
    {}
    FieldReads reads;
    FieldBoxStyles boxStyles;
    // The object from which `reads.decoration` was filled, held here for as long as the parts are
    // in use; null when the field has no decoration.
    QuorlElementRef decoration;
    WebNode* input = nullptr;
    bool multiline = false;
};

using Fixed = OrderedTextMap::StaticEntry;
constexpr Fixed fieldStyle(std::u16string_view name, std::u16string_view value)
{
    return OrderedTextMap::fixed(name, value);
}

// The input's own look before its text styles.
constexpr Fixed kInputBase[] = {fieldStyle(u"box-sizing", u"border-box"),
                                fieldStyle(u"width", u"100%"),
                                fieldStyle(u"font-family", u"inherit"),
                                fieldStyle(u"background", u"transparent"),
                                fieldStyle(u"outline", u"none"),
                                fieldStyle(u"margin", u"0"),
                                fieldStyle(u"border", u"none")};

// An input inside a box leaves the box's declarations to the box.
constexpr Fixed kInputInBox[] = {fieldStyle(u"flex", u"1"),
                                 fieldStyle(u"min-width", u"0"),
                                 fieldStyle(u"width", u"auto"),
                                 fieldStyle(u"background", u"transparent"),
                                 fieldStyle(u"padding", u"0"),
                                 fieldStyle(u"box-shadow", u"none"),
                                 fieldStyle(u"--rfield-focus", u"none")};

// A one-line box centres the input and its affixes across the line, while the box of a textarea,
// below, stretches them to its full height.
constexpr Fixed kBoxOfLine[] = {
    fieldStyle(u"position", u"relative"), fieldStyle(u"display", u"flex"),
    fieldStyle(u"align-items", u"center"), fieldStyle(u"width", u"100%")};
constexpr Fixed kBoxOfLines[] = {
    fieldStyle(u"position", u"relative"), fieldStyle(u"display", u"flex"),
    fieldStyle(u"align-items", u"stretch"), fieldStyle(u"width", u"100%")};
constexpr Fixed kBoxAttributes[] = {fieldStyle(u"data-quorl-box", u""),
                                    fieldStyle(u"class", u"rfield-box")};

// Placed against the box, whose position is relative. Without "pointer-events: none" the span
// would take the clicks meant for the input beneath it.
constexpr Fixed kFloatingLabel[] = {
    fieldStyle(u"position", u"absolute"),
    fieldStyle(u"left", u"0"),
    fieldStyle(u"top", u"0"),
    fieldStyle(u"pointer-events", u"none"),
    fieldStyle(u"transform-origin", u"left top"),
    fieldStyle(u"transition", u"transform .15s, font-size .15s, color .15s")};

// A null element gives no colour, so a caller can pass the pointer of an absent style object and
// go straight on to its default.
std::optional<QString> colourOf(const QuorlElement* element, const char16_t* name)
{
    if (!element)
        return std::nullopt;
    return CssValueParser::color(ElementRead::read(*element, key(name)).value_or(Value()));
}

// The same for a value already found among the field's or decoration's parameters; null stands for
// an absent one.
std::optional<QString> storedColour(const Value* stored)
{
    if (!stored)
        return std::nullopt;
    return CssValueParser::color(ElementRead::readOf(stored).value_or(Value()));
}

std::optional<double> storedStaticNumber(const Value* stored)
{
    if (!stored)
        return std::nullopt;
    const std::optional<double> number = CssValueParser::staticNum(*stored);
    // Infinity and NaN count as absent, since the callers turn the number into a CSS length.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<double> staticNumber(const QuorlElement* element, const char16_t* name)
{
    return element ? storedStaticNumber(ElementRead::stored(*element, key(name))) : std::nullopt;
}

// A flag without text matches no word, so the word a caller asks for sets the default: `enabled`
// is on unless it says "false", and `filled` is off unless it says "true".
bool storedFlagIs(const Value* stored, const char16_t* word)
{
    const std::optional<QString> text = ElementRead::strOf(stored);
    return text && *text == QStringView(word);
}

QString numberText(double value)
{
    return CssValueParser::trim(value);
}

QString lengthPx(double value)
{
    return WebNumber::pixels(value);
}

// ---- Browser hints

std::optional<QString> keyboardAttribute(const QString& keyboard, QString& attribute)
{
    // The answer comes in two parts: the attribute's name through `attribute` and its value as the
    // result. "phone" gives type "tel", and "number" gives inputmode "numeric", which leaves the
    // type as it is. For other keyboards `attribute` stays untouched and nothing is returned.
    if (keyboard == u"emailAddress" || keyboard == u"url" || keyboard == u"phone" ||
        keyboard == u"webSearch") {
        attribute = QStringLiteral("type");
        if (keyboard == u"emailAddress")
            return QStringLiteral("email");
        if (keyboard == u"phone")
            return QStringLiteral("tel");
        if (keyboard == u"webSearch")
            return QStringLiteral("search");
        return QStringLiteral("url");
    }
    if (keyboard == u"number" || keyboard == u"numberWithOptions" || keyboard == u"datetime") {
        attribute = QStringLiteral("inputmode");
        return QStringLiteral("numeric");
    }
    return std::nullopt;
}

QString autocomplete(const QString& hint, bool obscure)
{
    // The one hint that depends on the field: "current-password" when the text is hidden, the
    // plain word otherwise. It is settled before the table, which has no row for it.
    if (hint == u"password")
        return obscure ? QStringLiteral("current-password") : QStringLiteral("password");
    static const std::pair<const char16_t*, const char16_t*> names[] = {
        {u"newPassword", u"new-password"}, {u"oneTimeCode", u"one-time-code"},
        {u"telephoneNumber", u"tel"},      {u"givenName", u"given-name"},
        {u"familyName", u"family-name"},   {u"streetAddressLine1", u"address-line1"},
        {u"postalCode", u"postal-code"},   {u"creditCardNumber", u"cc-number"},
    };
    for (const auto& [name, value] : names) {
        if (hint == QStringView(name))
            return key(value);
    }
    // A hint outside the table goes out unchanged, so a word that is already the browser's own,
    // such as "email", needs no row.
    return hint;
}

void applyBrowserHints(const FieldParams& field, WebNode& node, bool multiline, bool obscure)
{
    // A textarea has no type, and on an obscured input a keyboard's type would replace "password"
    // and show the text: an emailAddress keyboard would turn it into "email".
    if (!obscure && !multiline) {
        if (const QuorlElementRef keyboard = ElementRead::objOf(field[FieldParam::keyboardType])) {
            QString attribute;
            if (std::optional<QString> value =
                    keyboardAttribute(textAt(*keyboard, kFirst), attribute))
                node.attributes.set(attribute, *value);
        }
    }
    if (const QuorlElementRef hints = ElementRead::objOf(field[FieldParam::autofillHints])) {
        // The first position that reads as text gives the attribute and the rest are ignored,
        // since the loop stops there.
        for (std::size_t i = 0; i < hints->positionalParams().size(); ++i) {
            if (const std::optional<QString> hint =
                    ElementRead::strAt(*hints, Value(static_cast<std::int64_t>(i)))) {
                node.attributes.set(key(u"autocomplete"), autocomplete(*hint, obscure));
                break;
            }
        }
    }
    if (storedFlagIs(field[FieldParam::autofocus], u"true"))
        node.attributes.set(key(u"autofocus"), QStringLiteral("autofocus"));
    // Only "none" needs another word in HTML; the other values are passed on as they stand.
    if (const std::optional<QString> capitalization =
            ElementRead::strOf(field[FieldParam::textCapitalization]))
        node.attributes.set(key(u"autocapitalize"),
                            *capitalization == u"none" ? QStringLiteral("off") : *capitalization);
    // Either of the two flags set to "false" is enough to turn the browser's spelling check off.
    if (storedFlagIs(field[FieldParam::autocorrect], u"false") ||
        storedFlagIs(field[FieldParam::enableSuggestions], u"false"))
        node.attributes.set(key(u"spellcheck"), QStringLiteral("false"));
    if (const QString direction = textOf(field[FieldParam::textDirection]);
        direction == u"rtl" || direction == u"ltr")
        node.attributes.set(key(u"dir"), direction);
    if (storedFlagIs(field[FieldParam::showCursor], u"false"))
        node.styles.set(key(u"caret-color"), QStringLiteral("transparent"));
    if (storedFlagIs(field[FieldParam::enableInteractiveSelection], u"false"))
        node.styles.set(key(u"user-select"), QStringLiteral("none"));
    // Replaces the rows buildInput() took from maxLines: with minLines 3 and maxLines 5 the
    // textarea gets 3 rows. A minLines of 0.5 truncates to 0 and leaves the 5.
    if (multiline) {
        const std::optional<double> minLines =
            web_builders::finiteNumberOf(field[FieldParam::minLines]);
        if (minLines && std::trunc(*minLines) > 0)
            node.attributes.set(key(u"rows"), numberText(std::trunc(*minLines)));
    }
}

// ---- Geometry

// The two rings of a border without a side of its own.
QString defaultOutlineRing()
{
    // The ring borderShadow() would put together for a side without width or colour. The width and
    // the fallback colour stand in both places, so change them together.
    return QStringLiteral("inset 0 0 0 1px var(--border, rgba(0,0,0,0.38))");
}

QString defaultUnderlineRing()
{
    return QStringLiteral("inset 0 -1px 0 0 var(--border, rgba(0,0,0,0.42))");
}

// A border drawn as an inset shadow, so it takes no room and a focus ring can replace it.
std::optional<QString> borderShadow(const QuorlElement* border, QStringView kind)
{
    // No shadow at all, which also means no focus or error ring when the field's own border is of
    // this kind.
    if (kind == u"none")
        return std::nullopt;
    const QuorlElementRef side = border ? ElementRead::objAt(*border, key(u"borderSide")) : nullptr;
    // Any kind other than "none" and "outline" is drawn as an underline.
    const bool outline = kind == u"outline";
    // Most rings have no side of their own: their text is one of two constants.
    if (!side)
        return outline ? defaultOutlineRing() : defaultUnderlineRing();
    const double width = staticNumber(side.get(), u"width").value_or(1);
    const QString colour =
        colourOf(side.get(), u"color")
            .value_or(outline ? QStringLiteral("var(--border, rgba(0,0,0,0.38))")
                              : QStringLiteral("var(--border, rgba(0,0,0,0.42))"));
    if (outline)
        return QStringLiteral("inset 0 0 0 ") + lengthPx(width) + u' ' + colour;
    // An inset shadow shifted upwards shows along the bottom edge, hence the negative width: a
    // side of width 2 gives "inset 0 -2px 0 0" and the colour.
    return QStringLiteral("inset 0 ") + lengthPx(-width) + QStringLiteral(" 0 0 ") + colour;
}

QString borderKind(const QuorlElement* border)
{
    // A field with no border object, or one whose border names no kind, still gets an underline;
    // only an explicit "none" removes it.
    if (!border)
        return QStringLiteral("underline");
    const QString kind = textAt(*border, kFirst);
    return kind.isEmpty() ? QStringLiteral("underline") : kind;
}

QuorlElementRef chosenBorder(const DecorationParams& decoration, bool disabled)
{
    // The most specific state comes first: disabled, then error, then enabled, then the general
    // border. A state whose border is absent falls through to the next, so a disabled field with
    // only `border` set uses that. The result may be null, which borderKind() reads as an
    // underline.
    if (disabled) {
        if (QuorlElementRef border =
                ElementRead::objOf(decoration[DecorationParam::disabledBorder]))
            return border;
    }
    if (const std::optional<QString> error =
            ElementRead::strOf(decoration[DecorationParam::errorText]);
        error && !error->isEmpty()) {
        // An empty error text is not an error here, so the check above asks for at least one
        // character.
        if (QuorlElementRef border = ElementRead::objOf(decoration[DecorationParam::errorBorder]))
            return border;
    }
    if (QuorlElementRef border = ElementRead::objOf(decoration[DecorationParam::enabledBorder]))
        return border;
    return ElementRead::objOf(decoration[DecorationParam::border]);
}

QString paddingText(double top, double right, double bottom, double left)
{
    // Two values are enough when opposite sides agree. A label over an underline has top 24 and
    // bottom 8 and needs all four, in the CSS order top, right, bottom, left.
    if (top == bottom && left == right) {
        // The two paddings fields have unless an author sets their own, kept as constants.
        if (top == 16 && left == 16)
            return QStringLiteral("16px 16px");
        if (top == 12 && left == 0)
            return QStringLiteral("12px 0px");
        return lengthPx(top) + u' ' + lengthPx(left);
    }
    return lengthPx(top) + u' ' + lengthPx(right) + u' ' + lengthPx(bottom) + u' ' + lengthPx(left);
}

void applyTextStyles(WebNode& input, const FieldReads& reads)
{
    // May be null: the size and the colour then fall back to the theme variables below, and no
    // weight is set.
    const QuorlElementRef style = ElementRead::objOf(reads.field[FieldParam::style]);
    const std::optional<double> fontSize = staticNumber(style.get(), u"fontSize");
    input.styles.set(key(u"font-size"), fontSize
                                            ? lengthPx(*fontSize)
                                            : QStringLiteral("var(--text-bodyLarge-size, 16px)"));
    input.styles.set(key(u"line-height"), QStringLiteral("1.5"));
    input.styles.set(
        key(u"color"),
        colourOf(style.get(), u"color").value_or(QStringLiteral("var(--textPrimary, #0F172A)")));
    if (style) {
        if (std::optional<QString> weight =
                CssValueParser::fontWeight(ElementRead::strAt(*style, key(u"fontWeight"))))
            input.styles.set(key(u"font-weight"), *weight);
    }
    // "start" needs no declaration and "end" is written as "right". Other words come from the
    // author, so they reach the style only when checkedCssText() accepts them.
    if (const std::optional<QString> align = ElementRead::strOf(reads.field[FieldParam::textAlign]);
        align && *align != u"start" && checkedCssText(*align))
        input.styles.set(key(u"text-align"), *align == u"end" ? QStringLiteral("right") : *align);
    if (std::optional<QString> caret = storedColour(reads.field[FieldParam::cursorColor]))
        input.styles.set(key(u"caret-color"), *caret);
    // An inline style cannot address the ::placeholder pseudo-element, so the hint's colour, size
    // and weight are left on the input as custom properties for a stylesheet to use.
    if (const QuorlElementRef hint =
            ElementRead::objOf(reads.decoration[DecorationParam::hintStyle])) {
        if (std::optional<QString> colour = colourOf(hint.get(), u"color"))
            input.styles.set(key(u"--rfield-ph-c"), *colour);
        if (std::optional<double> size = staticNumber(hint.get(), u"fontSize"))
            input.styles.set(key(u"--rfield-ph-s"), lengthPx(*size));
        if (std::optional<QString> weight =
                CssValueParser::fontWeight(ElementRead::strAt(*hint, key(u"fontWeight"))))
            input.styles.set(key(u"--rfield-ph-w"), *weight);
    }
}

void boxGeometry(FieldBoxStyles& box, const FieldReads& reads, const QuorlElement* decoration,
                 bool plainField)
{
    const DecorationParams& decorated = reads.decoration;
    // Stands before the test for a bare field, which returns early: a bare field can expand too.
    if (storedFlagIs(reads.field[FieldParam::expands], u"true"))
        box.add(key(u"height"), QStringLiteral("100%"));
    // Three ways to be bare: a plain field without any decoration, a decoration of the "collapsed"
    // kind, or one with isCollapsed set. A form field without a decoration is none of these and
    // gets the default underline.
    const bool bare = (plainField && !decoration) ||
                      (decoration && textAt(*decoration, kFirst) == u"collapsed") ||
                      storedFlagIs(decorated[DecorationParam::isCollapsed], u"true");
    if (bare) {
        // Nothing else follows for a bare field: no fill, limits, border or rings.
        box.add(key(u"padding"), QStringLiteral("0"));
        return;
    }
    // The field and its decoration can each switch the look to disabled.
    const bool disabled = storedFlagIs(reads.field[FieldParam::enabled], u"false") ||
                          storedFlagIs(decorated[DecorationParam::enabled], u"false");
    const QuorlElementRef border = decoration ? chosenBorder(decorated, disabled) : nullptr;
    const QString kind = borderKind(border.get());
    const bool outline = kind == u"outline";
    // Asks only whether a label is given, because a label over an underline needs more room above
    // the text.
    const bool label = decorated[DecorationParam::labelText] != nullptr;
    const bool filled = storedFlagIs(decorated[DecorationParam::filled], u"true");
    const bool dense = storedFlagIs(decorated[DecorationParam::isDense], u"true");

    std::optional<EdgeInsetsRecord<double>> sides;
    if (decoration)
        sides = CssValueParser::edgeInsetsValues(
            ElementRead::objOf(decorated[DecorationParam::contentPadding]).get());
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;
    // The author's padding replaces all four defaults at once; the defaults are not mixed in side
    // by side.
    if (sides) {
        top = sides->top;
        right = sides->right;
        bottom = sides->bottom;
        left = sides->left;
    } else {
        // Defaults as top and bottom, with the dense pair in brackets: label over an underline 24
        // and 8 (16 and 4), outline 16 and 16 (12 and 12), anything else 12 and 12 (4 and 4).
        if (label && !outline)
            top = dense ? 16 : 24;
        else if (outline)
            top = dense ? 12 : 16;
        else
            top = dense ? 4 : 12;
        // Reads as "(no label or outline) ? top : ...": only the labelled underline has a bottom
        // that differs from its top.
        bottom = !label || outline ? top : (dense ? 4 : 8);
        left = outline ? 12 : (filled ? 16 : 0);
        right = left;
    }
    // Added to the author's padding as well as to the default: the default 12 becomes 16, and an
    // author's 10 becomes 14.
    if (outline) {
        left += 4;
        right += 4;
    }
    box.add(key(u"padding"), paddingText(top, right, bottom, left));
    if (filled)
        box.add(key(u"background"),
                storedColour(decorated[DecorationParam::fillColor])
                    .value_or(QStringLiteral("var(--backgroundElevated, rgba(0,0,0,0.04))")));
    // Each limit is written only when it is a finite static number; the others leave no
    // declaration.
    if (const QuorlElementRef limits =
            ElementRead::objOf(decorated[DecorationParam::constraints])) {
        const std::pair<const char16_t*, const char16_t*> names[] = {{u"minHeight", u"min-height"},
                                                                     {u"maxHeight", u"max-height"},
                                                                     {u"minWidth", u"min-width"},
                                                                     {u"maxWidth", u"max-width"}};
        for (const auto& [name, property] : names) {
            if (std::optional<double> limit = staticNumber(limits.get(), name))
                box.add(key(property), lengthPx(*limit));
        }
    }
    if (std::optional<QString> shadow = borderShadow(border.get(), kind))
        box.add(key(u"box-shadow"), *shadow);
    // The author's radius counts for an outline only. An underlined box always gets square
    // corners.
    if (outline) {
        box.add(key(u"border-radius"),
                border ? CssValueParser::borderRadius(
                             ElementRead::objAt(*border, key(u"borderRadius")).get())
                             .value_or(QStringLiteral("4px"))
                       : QStringLiteral("4px"));
    } else {
        box.add(key(u"border-radius"), QStringLiteral("0"));
    }
    // A ring takes its shape from the field's resting border and its width and colour from the
    // state's own border. With an outline at rest, a focusedBorder whose side is 2 wide gives
    // "inset 0 0 0 2px" and its colour. When the state has no border object the default ring of
    // that shape is used.
    const auto ring = [&](DecorationParam name, QStringView ringKind) {
        const QuorlElementRef ringBorder = ElementRead::objOf(decorated[name]);
        return borderShadow(ringBorder.get(), ringKind);
    };
    // Written as custom properties, so the rings are only stored here and the resting box-shadow
    // stays in force until a stylesheet rule uses them.
    if (std::optional<QString> focus =
            ring(DecorationParam::focusedBorder, outline ? QStringView(u"outline") : kind))
        box.add(key(u"--rfield-focus"), *focus);
    if (std::optional<QString> error = ring(DecorationParam::errorBorder, kind))
        box.add(key(u"--rfield-error"), *error);
}

// ---- Assembly

WebNode* textSpan(WebNodeArena& nodes, OrderedTextMap styles, const QString& text)
{
    WebNode* node = nodes.make(QStringLiteral("span"));
    node->styles = std::move(styles);
    node->text = text;
    return node;
}

WebNode* affixText(WebNodeArena& nodes, const QString& text)
{
    OrderedTextMap styles;
    styles.set(key(u"flex"), QStringLiteral("0 0 auto"));
    // Keeps the spaces of an affix, which would otherwise collapse: in "$ " the blank is what
    // separates the sign from the input.
    styles.set(key(u"white-space"), QStringLiteral("pre"));
    return textSpan(nodes, std::move(styles), text);
}

WebNode* floatingLabel(WebNodeArena& nodes, const DecorationParams& decoration, const QString& text)
{
    WebNode* node = nodes.make(QStringLiteral("span"));
    OrderedTextMap& styles = node->styles;
    // Six fixed declarations, the mark for a label that stays up and the colour: eight at most.
    styles.reserve(8);
    styles.setAll(kFloatingLabel);
    if (textOf(decoration[DecorationParam::floatingLabelBehavior]) == u"always")
        styles.set(key(u"--rfield-lab-up"), QStringLiteral("1"));
    if (const QuorlElementRef labelStyle =
            ElementRead::objOf(decoration[DecorationParam::labelStyle])) {
        if (std::optional<QString> colour = colourOf(labelStyle.get(), u"color"))
            styles.set(key(u"color"), *colour);
    }
    node->text = text;
    node->attributes.set(key(u"data-quorl-label"), QString());
    return node;
}

WebNode* iconSlot(WebNodeArena& nodes, const QuorlElement& element, WebNode* child)
{
    // `child` is the field's one built child. It carries no word on which side it belongs to, so
    // the loop looks that up in the element's own children.
    if (!child)
        return nullptr;
    for (const QuorlElementRef& kid : element.childElements()) {
        // Object elements are skipped; the icon is looked for among the other children.
        if (!kid || kid->isObjectElement())
            continue;
        const QString id = textAt(*kid, key(u"id"));
        if (id != u"prefixIcon" && id != u"suffixIcon")
            continue;
        OrderedTextMap styles;
        styles.set(key(u"flex"), QStringLiteral("0 0 auto"));
        styles.set(key(u"display"), QStringLiteral("flex"));
        styles.set(key(u"align-items"), QStringLiteral("center"));
        styles.set(key(u"align-self"), QStringLiteral("center"));
        // With no height of its own the slot does not make the box taller, and the icon, centred
        // in it, spills over evenly above and below.
        styles.set(key(u"height"), QStringLiteral("0"));
        // assemble() appends the slot after the input and the affixes, whose order is 0. With -1 a
        // prefix icon is drawn before the prefix text, and with 1 a suffix icon after the suffix
        // text.
        styles.set(key(u"order"), id == u"prefixIcon" ? QStringLiteral("-1") : QStringLiteral("1"));
        return web_builders::divWith(nodes, std::move(styles), child);
    }
    // A child under any other id gets no slot, and assemble() then leaves it out of the field.
    return nullptr;
}

WebNode* counter(WebNodeArena& nodes, const FieldReads& reads)
{
    // A counter text of the author's replaces the computed count, and an empty one switches the
    // counter off even when maxLength is set.
    if (const Value* counterText = reads.decoration[DecorationParam::counterText]) {
        const QString text = textOf(counterText);
        if (text.isEmpty())
            return nullptr;
        OrderedTextMap styles;
        styles.set(key(u"padding-top"), QStringLiteral("4px"));
        WebNode* node = textSpan(nodes, std::move(styles), text);
        node->attributes.set(key(u"data-quorl-counter"), QString());
        return node;
    }
    const std::optional<double> maxLength =
        web_builders::finiteNumberOf(reads.field[FieldParam::maxLength]);
    if (!maxLength)
        return nullptr;
    const QString limit = numberText(*maxLength);
    const Value* value = reads.field[FieldParam::value];
    const std::shared_ptr<QuorlSubscribeVariable> variable = ElementRead::varOf(value);
    // QString::size() and the script's `length` both count UTF-16 units, so the first text agrees
    // with what the binding computes later.
    const qsizetype count = variable ? textOf(value).size() : 0;
    OrderedTextMap styles;
    styles.set(key(u"flex"), QStringLiteral("0 0 auto"));
    styles.set(key(u"color"), QStringLiteral("var(--textMuted, #6B7280)"));
    styles.set(key(u"padding-top"), QStringLiteral("4px"));
    WebNode* node = textSpan(nodes, std::move(styles), QString::number(count) + u'/' + limit);
    node->attributes.set(key(u"data-quorl-counter"), QString());
    if (variable) {
        Binding binding;
        binding.target = BindTarget::text;
        binding.source = *value;
        // With a limit of 20 this reads "(($1) || '').length + '/20'". The "|| ''" makes a null
        // value count as 0 instead of failing on `length`.
        binding.valueWrapper = QStringLiteral("(($1) || '').length + '/") + limit + u'\'';
        node->bindings.push_back(std::move(binding));
    }
    return node;
}

WebNode* subRow(WebNodeArena& nodes, const FieldReads& reads, WebNode* errorNode)
{
    const std::optional<QString> helper =
        ElementRead::strOf(reads.decoration[DecorationParam::helperText]);
    const std::optional<QString> error =
        ElementRead::strOf(reads.decoration[DecorationParam::errorText]);
    WebNode* count = counter(nodes, reads);
    // Without any of the four there is no row, and assemble() can do without the wrapper.
    if (!helper && !error && !count && !errorNode)
        return nullptr;
    WebNode* first = errorNode;
    // One node fills the left end, in this order: the caller's error slot, the error text, the
    // helper text. A form field with rules brings its own slot, so its helper text is not drawn.
    if (!first && error) {
        OrderedTextMap styles;
        styles.set(key(u"color"), QStringLiteral("var(--error, #B3261E)"));
        styles.set(key(u"padding-top"), QStringLiteral("4px"));
        first = textSpan(nodes, std::move(styles), *error);
        first->attributes.set(key(u"data-quorl-error"), QString());
    } else if (!first && helper) {
        OrderedTextMap styles;
        styles.set(key(u"color"), QStringLiteral("var(--textMuted, #6B7280)"));
        styles.set(key(u"padding-top"), QStringLiteral("4px"));
        first = textSpan(nodes, std::move(styles), *helper);
        first->attributes.set(key(u"data-quorl-helper"), QString());
    } else if (!first) {
        // Keeps the counter at the right end.
        first = textSpan(nodes, OrderedTextMap(), QString());
    }
    OrderedTextMap styles;
    styles.set(key(u"display"), QStringLiteral("flex"));
    styles.set(key(u"justify-content"), QStringLiteral("space-between"));
    styles.set(key(u"gap"), QStringLiteral("8px"));
    styles.set(key(u"font-size"), QStringLiteral("12px"));
    styles.set(key(u"line-height"), QStringLiteral("16px"));
    WebNode* row = web_builders::divWith(nodes, std::move(styles), first);
    row->attributes.set(key(u"data-quorl-sub"), QString());
    // Second in the row, so "space-between" pushes it to the right end.
    if (count)
        row->children.push_back(count);
    return row;
}

// The rules of a form field: one list per named rule of the object, its name first.
Value validationRules(const QuorlElement* validators)
{
    ValueList rules;
    // An empty list rather than null lets the caller ask for its length without a test of its own.
    if (!validators)
        return Value::list(std::move(rules));
    for (const auto& [name, value] : validators->params()) {
        // Positional parameters have integer keys and name no rule.
        if (!name.isString())
            continue;
        // A rule `minLength` with the argument 8 becomes ["minLength", 8]. A rule whose value is
        // not an object stays a list of its name alone.
        ValueList rule = {name};
        if (const QuorlElementRef arguments = ElementRead::objAt(*validators, name)) {
            // An argument that cannot be read is entered as null, so those after it keep their
            // positions.
            for (std::size_t i = 0; i < arguments->positionalParams().size(); ++i)
                rule.push_back(ElementRead::read(*arguments, Value(static_cast<std::int64_t>(i)))
                                   .value_or(Value()));
        }
        rules.push_back(Value::list(std::move(rule)));
    }
    return Value::list(std::move(rules));
}

// The input or textarea with its attributes, bindings and styles. A plain "TextField" without a
// decoration is bare; a form field always gets its border.
FieldParts buildInput(WebNodeArena& nodes, const QuorlElement& element, bool plainField)
{
    const FieldParams field(element, kFieldParamNames);
    QuorlElementRef decorationObject = ElementRead::objOf(field[FieldParam::decoration]);
    // The reads are made while the local reference still holds the decoration. Moving the
    // reference in the next statement does not move the object itself, so the pointer taken
    // afterwards is the same.
    FieldParts parts(FieldReads{field, decorationObject.get()});
    parts.decoration = std::move(decorationObject);
    const QuorlElement* decoration = parts.decoration.get();
    const FieldReads& reads = parts.reads;
    const bool obscure = textOf(field[FieldParam::obscureText]) == u"true";
    const std::optional<double> maxLinesNumber =
        web_builders::finiteNumberOf(field[FieldParam::maxLines]);
    // One line unless a finite number is given; fractions are cut, so 2.9 counts as 2.
    const double maxLines = maxLinesNumber ? std::trunc(*maxLinesNumber) : 1;
    // A textarea cannot hide its text, so an obscured field stays a one-line input whatever its
    // maxLines.
    parts.multiline = maxLines >= 2 && !obscure;

    WebNode* input =
        nodes.make(parts.multiline ? QStringLiteral("textarea") : QStringLiteral("input"));
    parts.input = input;
    // The rows are capped at a million. applyBrowserHints() may replace them later with those of
    // minLines.
    if (parts.multiline)
        input->attributes.set(key(u"rows"), numberText(std::min(maxLines, 1e6)));
    else
        input->attributes.set(key(u"type"),
                              obscure ? QStringLiteral("password") : QStringLiteral("text"));
    if (const Value* raw = field[FieldParam::obscureText]) {
        const auto expression = raw->hostAs<QuorlExpressionContext>();
        // A fixed flag is settled by the type set above. One that is a variable or a reactive
        // expression also gets a binding, through which the page switches the type between
        // "password" and "text" as the value changes.
        if ((expression && expression->isReactive()) || quorlVariableOf(*raw)) {
            Binding binding;
            binding.target = BindTarget::attribute;
            binding.name = QStringLiteral("type");
            binding.source = *raw;
            binding.valueWrapper = QStringLiteral("((_o) => R$op.t(_o) ? 'password' : 'text')($1)");
            input->bindings.push_back(std::move(binding));
        }
    }
    // The field's own `hint` wins over its `placeholder`, and both win over the decoration's
    // hintText.
    std::optional<QString> placeholder = ElementRead::strOf(field[FieldParam::hint]);
    if (!placeholder)
        placeholder = ElementRead::strOf(field[FieldParam::placeholder]);
    if (!placeholder)
        placeholder = ElementRead::strOf(reads.decoration[DecorationParam::hintText]);
    if (placeholder)
        input->attributes.set(key(u"placeholder"), *placeholder);

    // A textarea has no value attribute: its starting text is its content.
    const auto setValue = [&](const QString& text) {
        if (parts.multiline)
            input->text = text;
        else
            input->attributes.set(key(u"value"), text);
    };
    const Value* value = field[FieldParam::value];
    // A variable comes first and is bound both ways: it fills the field, and each "input" event
    // writes the text back. Without one, initialValue goes before a fixed `value`, and either only
    // sets the text the field starts with.
    if (ElementRead::varOf(value)) {
        setValue(textOf(value));
        Binding binding;
        binding.target = BindTarget::value;
        binding.name = QStringLiteral("value");
        binding.source = *value;
        binding.writeBackEvent = QStringLiteral("input");
        input->bindings.push_back(std::move(binding));
    } else if (std::optional<QString> initial =
                   ElementRead::strOf(field[FieldParam::initialValue])) {
        setValue(*initial);
    } else if (std::optional<QString> text = ElementRead::strOf(value)) {
        setValue(*text);
    }

    // Must follow the type and rows set above, because the hints replace them: an emailAddress
    // keyboard turns type "text" into "email".
    applyBrowserHints(field, *input, parts.multiline, obscure);

    if (ElementRead::cbOf(field[FieldParam::onChanged])) {
        Binding binding;
        binding.target = BindTarget::event;
        binding.name = QStringLiteral("input");
        binding.source = *field[FieldParam::onChanged];
        input->bindings.push_back(std::move(binding));
    }
    if (ElementRead::cbOf(field[FieldParam::onSubmitted])) {
        Binding binding;
        binding.target = BindTarget::event;
        binding.name = QStringLiteral("keydown");
        binding.source = *field[FieldParam::onSubmitted];
        // The handler listens to every key press, and the guard lets only Enter through to the
        // callback.
        binding.guard = QStringLiteral("_e.key === 'Enter'");
        input->bindings.push_back(std::move(binding));
    }
    // These words are also values of HTML's "enterkeyhint", so they are passed on as they are. Any
    // other action leaves the attribute off.
    static const QStringList enterHints = {QStringLiteral("next"),   QStringLiteral("done"),
                                           QStringLiteral("go"),     QStringLiteral("send"),
                                           QStringLiteral("search"), QStringLiteral("previous")};
    if (const QString action = textOf(field[FieldParam::textInputAction]);
        enterHints.contains(action))
        input->attributes.set(key(u"enterkeyhint"), action);
    if (storedFlagIs(field[FieldParam::enabled], u"false"))
        input->attributes.set(key(u"disabled"), QStringLiteral("disabled"));
    if (storedFlagIs(field[FieldParam::readOnly], u"true"))
        input->attributes.set(key(u"readonly"), QStringLiteral("readonly"));
    // A negative length sets no limit, and a fraction is cut: 10.9 allows 10 characters.
    if (const std::optional<double> maxLength =
            web_builders::finiteNumberOf(field[FieldParam::maxLength]);
        maxLength && *maxLength >= 0)
        input->attributes.set(key(u"maxlength"), numberText(std::trunc(*maxLength)));

    // A boxed field's input ends with about fifteen declarations: its block is made once.
    input->styles.reserve(16);
    input->styles.setAll(kInputBase);
    if (parts.multiline)
        input->styles.set(key(u"resize"), QStringLiteral("none"));
    input->addClass(QStringLiteral("rfield"));

    applyTextStyles(*input, reads);
    // Only collected here: whether they belong on the input or on a box around it is known in
    // assemble(), once affixes, label and icon are read.
    boxGeometry(parts.boxStyles, reads, decoration, plainField);
    return parts;
}

// Wraps the input in its box, sub row and field wrapper as far as the element needs them.
WebNode* assemble(WebNodeArena& nodes, const QuorlElement& element, FieldParts& parts,
                  WebNode* child, WebNode* errorNode = nullptr)
{
    const FieldReads& reads = parts.reads;
    WebNode* input = parts.input;
    const std::optional<QString> prefix =
        ElementRead::strOf(reads.decoration[DecorationParam::prefixText]);
    const std::optional<QString> suffix =
        ElementRead::strOf(reads.decoration[DecorationParam::suffixText]);
    const std::optional<QString> label =
        ElementRead::strOf(reads.decoration[DecorationParam::labelText]);
    WebNode* icon = iconSlot(nodes, element, child);
    WebNode* sub = subRow(nodes, reads, errorNode);
    // Any of these needs a place beside or over the input, and so a box to hold it. Otherwise the
    // input carries the border and padding itself.
    const bool boxed = prefix || suffix || label || icon;
    if (!boxed) {
        // The input is the box itself.
        for (const auto& [property, value] : parts.boxStyles)
            input->styles.set(property, value);
    }
    // The simplest outcome: the input alone, with no node around it.
    if (!boxed && !sub)
        return input;

    WebNode* field = input;
    if (boxed) {
        // The box's declarations go to the box around the input; where the input had one of
        // them itself (a fill replaces its transparent background), it gives it up too.
        for (const auto& [property, value] : parts.boxStyles)
            input->styles.remove(property);
        // Must follow the removal above. Both lists name padding, box-shadow, background and the
        // focus ring, and in the other order the removal would take away these resets and leave
        // the input with its width but without them.
        input->styles.setAll(kInputInBox);
        field = nodes.make(QStringLiteral("div"));
        OrderedTextMap& boxStyles = field->styles;
        boxStyles.reserve(4 + parts.boxStyles.size());
        boxStyles.setAll(parts.multiline ? std::span<const Fixed>(kBoxOfLines)
                                         : std::span<const Fixed>(kBoxOfLine));
        // The values are moved out, so this is the last use of parts.boxStyles; the removal loop
        // above needs only the names.
        for (auto& [property, value] : parts.boxStyles)
            boxStyles.set(property, std::move(value));
        field->attributes.setAll(kBoxAttributes);
        field->children.reserve(1 + std::size_t(bool(prefix)) + std::size_t(bool(suffix)) +
                                std::size_t(icon != nullptr) + std::size_t(bool(label)));
        if (prefix)
            field->children.push_back(affixText(nodes, *prefix));
        // The children stand in reading order: prefix, input, suffix. The icon follows them and
        // finds its side through its "order" style, and the label is positioned absolutely, so its
        // place in the list does not shift the others.
        field->children.push_back(input);
        if (suffix)
            field->children.push_back(affixText(nodes, *suffix));
        if (icon)
            field->children.push_back(icon);
        if (label) {
            field->children.push_back(floatingLabel(nodes, reads.decoration, *label));
            // The floating label is a span drawn over the field, not a label element: the input
            // carries its text as its accessible name (an author's own ariaLabel replaces it).
            if (!input->attributes.contains(u"aria-label"))
                input->attributes.set(key(u"aria-label"), *label);
            // The input's only class so far is the field's own: the pair is one constant.
            if (const QString* classes = input->attributes.find(u"class");
                classes && *classes == u"rfield")
                input->attributes.set(key(u"class"), QStringLiteral("rfield rfield-lab"));
            else
                input->addClass(QStringLiteral("rfield-lab"));
            // An input without a placeholder does not match ":placeholder-shown". A single blank
            // lets a stylesheet tell an empty field from a filled one without showing any words.
            if (!input->attributes.contains(u"placeholder"))
                input->attributes.set(key(u"placeholder"), QStringLiteral(" "));
        }
    }
    if (!sub)
        return field;
    // Stacks the field above its sub row. The full width is set here because the wrapper now
    // stands where the input or box would have stood.
    OrderedTextMap wrapperStyles;
    wrapperStyles.set(key(u"display"), QStringLiteral("flex"));
    wrapperStyles.set(key(u"flex-direction"), QStringLiteral("column"));
    wrapperStyles.set(key(u"width"), QStringLiteral("100%"));
    WebNode* wrapper = web_builders::divWith(nodes, std::move(wrapperStyles), field);
    wrapper->attributes.set(key(u"data-quorl-field"), QString());
    wrapper->children.push_back(sub);
    return wrapper;
}

} // namespace

WebNode* TextFieldWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                    WebNode* child) const
{
    // Under a name other than "TextField" this builder passes false, and the field keeps its
    // default underline even without a decoration.
    FieldParts parts = buildInput(nodes, element, name() == u"TextField");
    return assemble(nodes, element, parts, child);
}

namespace {

// The variable of the enclosing Form that a field of that name saves into: the Form's parameter
// of the same name, when it is a variable.
std::optional<Value> formVariableOf(const QuorlElement& field, const QString& name)
{
    // Walks up from the field's parent to the nearest Form and stops there, whatever it finds.
    for (const QuorlElement* above = field.parent(); above; above = above->parent()) {
        if (!above->hasName() || above->name() != u"Form")
            continue;
        const Value* found = above->params().find(Value(name));
        // Only a variable can be written to, so a Form parameter that holds a fixed value does not
        // count.
        if (found && quorlVariableOf(*found))
            return *found;
        // An outer Form is not asked when the nearest one has no such variable.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

WebNode* TextFormFieldWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                        WebNode* child) const
{
    // False even without a decoration, so a form field is bare only when its decoration says so.
    FieldParts parts = buildInput(nodes, element, false);
    WebNode* input = parts.input;
    if (std::optional<QString> fieldName = ElementRead::strAt(element, key(u"name"))) {
        input->attributes.set(key(u"name"), *fieldName);
        // A valid submit saves the field into its Form's variable: the form runtime sends the
        // field "quorl:save", and the page script writes the text under the variable's key. The
        // binding's own property is a mark of its own, so the field keeps the text it shows.
        if (const auto variable = formVariableOf(element, *fieldName)) {
            Binding& save = input->bindings.emplace_back();
            save.target = BindTarget::value;
            save.name = QStringLiteral("quorlSaved");
            save.source = *variable;
            save.writeBackEvent = QStringLiteral("quorl:save");
        }
    }
    // Does two things: the text goes into an attribute of the input, and its presence alone makes
    // the error slot below, even when the field has no rules.
    const std::optional<QString> forced = ElementRead::strAt(element, key(u"forceErrorText"));
    if (forced)
        input->attributes.set(key(u"data-quorl-forced"), *forced);
    const Value rules = validationRules(ElementRead::objAt(element, key(u"validators")).get());
    // The list pointer can be followed without a test, since validationRules() returns a list in
    // every case.
    const bool hasRules = !rules.toList()->empty();
    if (hasRules) {
        // If the rules cannot be written as JSON the attribute stays away, while the error slot is
        // still made.
        if (const Result<QString> json = encodeJson(rules))
            input->attributes.set(key(u"data-quorl-rules"), *json);
    }
    if (textAt(element, key(u"autovalidateMode")) == u"always")
        input->attributes.set(key(u"data-quorl-auto"), QStringLiteral("always"));
    WebNode* errorSlot = nullptr;
    // The slot starts empty and hidden. It has to be in the page from the start, so that a message
    // found later has a node to go to. subRow() puts it in the place of the error and helper
    // texts.
    if (hasRules || forced) {
        OrderedTextMap styles;
        styles.set(key(u"display"), QStringLiteral("none"));
        styles.set(key(u"color"), QStringLiteral("var(--error, #B3261E)"));
        styles.set(key(u"padding-top"), QStringLiteral("4px"));
        errorSlot = nodes.make(QStringLiteral("span"));
        errorSlot->styles = std::move(styles);
        errorSlot->attributes.set(key(u"data-quorl-error"), QString());
    }
    return assemble(nodes, element, parts, child, errorSlot);
}

WebNode* CupertinoTextFieldWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                             WebNode*) const
{
    // Draws the look of a field without an input: a styled box with the placeholder in a span. It
    // takes no typing, and neither the child nor any parameter but the placeholder is read.
    OrderedTextMap styles;
    const std::pair<const char16_t*, const char16_t*> look[] = {{u"display", u"flex"},
                                                                {u"align-items", u"center"},
                                                                {u"min-height", u"36px"},
                                                                {u"padding", u"7px 10px"},
                                                                {u"border", u"0.5px solid #c7c7cc"},
                                                                {u"border-radius", u"8px"},
                                                                {u"background", u"#ffffff"},
                                                                {u"color", u"#c7c7cc"},
                                                                {u"font-size", u"17px"}};
    for (const auto& [property, value] : look)
        styles.set(key(property), key(value));
    return web_builders::divWith(
        nodes, std::move(styles),
        textSpan(nodes, OrderedTextMap(), textAt(element, key(u"placeholder"))));
}

WebNode* FormWebBuilder::build(WebNodeArena& nodes, QuorlElement&,
                               const std::vector<WebNode*>& children) const
{
    WebNode* node = nodes.make(QStringLiteral("form"));
    // Turns off the browser's own checks and their messages, which would otherwise act on types
    // such as "email" beside the field's own rules.
    node->attributes.set(key(u"novalidate"), QStringLiteral("novalidate"));
    // Keeps the browser from sending the form and loading a new page.
    node->attributes.set(key(u"onsubmit"), QStringLiteral("return false"));
    // The form makes no box of its own, so its children are laid out by the container around it.
    // flexTargets() looks for exactly this value and passes flex settings through to the children.
    node->styles.set(key(u"display"), QStringLiteral("contents"));
    node->children = children;
    return node;
}

} // namespace quorl
