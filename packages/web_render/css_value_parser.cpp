/*
 * Turns loosely typed parameter values into CSS text, with none meaning that the caller writes no
 * property. sizeLength and length share unitLength and differ in the units and function texts they
 * accept, and gapLength puts its own rules in front of sizeLength. Colours have two routes: color
 * gives text for the page, while rgb gives channels from which rgba builds a colour with another
 * alpha. Function texts, colour names and font weights end in checkedCssText, so a refusal there
 * reaches the compile's listener as well as the caller. lengthProblem runs the length readers over
 * an element's stored parameters and returns the first message for the author.
 */
#include "web_render/css_value_parser.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/css_text_check.h"
#include "web_render/element_read.h"
#include "web_render/number_format.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>

namespace quorl {

namespace {

// One or more hexadecimal digits and nothing else (colours are read on every styled element, so
// no pattern engine).
bool isHexDigits(QStringView digits)
{
    // The empty text needs its own test, since all_of is true for an empty range and a bare "#"
    // would then pass as digits.
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
}

const QRegularExpression& sizeUnitPattern()
{
    // Built once, on the first call, and shared afterwards. The anchors make number and unit cover
    // the whole text, and there is no room for a plus sign or an exponent, so "1e3px" does not
    // match.
    static const QRegularExpression pattern(
        QStringLiteral("^-?[0-9.]+(px|svw|svh|lvw|lvh|dvw|dvh|vmin|vmax|vw|vh|%)$"));
    return pattern;
}

const QRegularExpression& lengthUnitPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^-?[0-9.]+(px|rem|em|ch|ex|%|vw|vh|svw|svh|lvw|lvh|dvw|dvh|vmin|vmax)$"));
    return pattern;
}

std::optional<QString> pixelsOf(double value)
{
    // "NaNpx" or "Infinitypx" would reach the page as a broken declaration.
    if (!std::isfinite(value))
        return std::nullopt;
    return WebNumber::pixels(value);
}

bool isCssFunctionText(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1String("var(")) || trimmed.startsWith(QLatin1String("calc("));
}

// Numbers and numeric texts become pixels, so 12 and " 12 " both give "12px", while " 50% " comes
// back as the trimmed "50%". Only numbers and texts are read: a value of another kind gives none,
// and nothing is evaluated here.
std::optional<QString> unitLength(const Value& value, const QRegularExpression& units,
                                  bool acceptsFunctions)
{
    if (value.isNumber())
        return pixelsOf(value.toNumber());
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (acceptsFunctions && isCssFunctionText(text))
        return checkedCssText(text);
    if (const std::optional<Value> number = ElementRead::parseNumber(Value(text)))
        return pixelsOf(number->toNumber());
    // The pattern admits only digits, dots, a minus sign and a known unit, so a matching text
    // cannot hold a character that checkedCssText refuses.
    if (units.match(text).hasMatch())
        return text;
    return std::nullopt;
}

std::optional<std::int64_t> hexInteger(QStringView digits)
{
    // The digit test keeps signs, spaces and the empty text away from the conversion. Sixteen
    // digits fill 64 bits, so a longer text is refused at once.
    if (!isHexDigits(digits) || digits.size() > 16)
        return std::nullopt;
    bool ok = false;
    const qulonglong parsed = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // With the top bit set the result is negative. The callers mask out single bytes, so the sign
    // does not affect the channels.
    return static_cast<std::int64_t>(parsed);
}

// The mask keeps the low byte, so callers may pass a shifted colour as it is: 0x336699 >> 8 is
// 0x3366 and gives "66". The padding keeps a small channel two digits wide, so 10 gives "0a".
QString twoHexDigits(std::int64_t channel)
{
    return QString::number(channel & 0xFF, 16).rightJustified(2, u'0');
}

// The value with its expression evaluated; none when the evaluation fails.
std::optional<Value> evaluatedOrNone(const Value& value)
{
    // Evaluates one level only: the result may itself be an expression, which the caller has to
    // allow for. A value that is no expression is returned as it came.
    if (const auto expression = value.hostAs<QuorlExpressionContext>()) {
        Result<Value> result = expression->evaluate();
        if (!result)
            return std::nullopt;
        return std::move(*result);
    }
    return value;
}

QString notALengthText(const QString& name, const QString& value)
{
    return u'`' + name + QStringLiteral(": \"") + value.trimmed() +
           QStringLiteral("\"` — не длина. Число значит пиксели; с единицей пишут строкой: "
                          "\"100svh\" (высота окна), \"50%\" (доля родителя), \"20vmin\".");
}

QString percentInGapText(const QString& name, const QString& value)
{
    return u'`' + name + QStringLiteral(": \"") + value.trimmed() +
           QStringLiteral("\"` — процент в зазоре считается от собственного размера "
                          "контейнера, а не от родителя, и потому не принимается. Зазор пишут "
                          "числом или единицей окна.");
}

// Judges the parameter as stored. A missing value or one that is not a text raises no complaint,
// and a blank text counts as not set.
std::optional<QString> sizeProblem(const QuorlElement& element, const QString& name)
{
    const Value* value = element.params().find(Value(name));
    if (!value || !value->isString())
        return std::nullopt;
    const QString& text = value->toString();
    if (text.trimmed().isEmpty() || CssValueParser::sizeLength(*value))
        return std::nullopt;
    return notALengthText(name, text);
}

std::optional<QString> gapProblem(const QuorlElement& element, const QString& name)
{
    const Value* value = element.params().find(Value(name));
    if (!value || !value->isString())
        return std::nullopt;
    const QString& text = value->toString();
    // A percentage is the one kind of text that sizeLength accepts and gapLength refuses, so this
    // pair of answers singles out "50%" for its own message.
    if (!CssValueParser::gapLength(*value) && CssValueParser::sizeLength(*value))
        return percentInGapText(name, text);
    if (!text.trimmed().isEmpty() && !CssValueParser::sizeLength(*value))
        return notALengthText(name, text);
    return std::nullopt;
}

} // namespace

// ---- Numbers and lengths

QString CssValueParser::trim(double value)
{
    return WebNumber::shortest(value);
}

QString CssValueParser::trimNumber(const Value& number)
{
    return trim(number.toNumber());
}

QString CssValueParser::px(const std::optional<double>& number)
{
    if (!number)
        return {};
    return WebNumber::pixels(*number);
}

std::optional<QString> CssValueParser::sizeLength(const Value& value)
{
    return unitLength(value, sizeUnitPattern(), false);
}

std::optional<QString> CssValueParser::length(const Value& value)
{
    return unitLength(value, lengthUnitPattern(), true);
}

std::optional<QString> CssValueParser::gapLength(const Value& value)
{
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (isCssFunctionText(text))
            return checkedCssText(text);
        // This test has to stand before the call of sizeLength, which would accept "50%".
        if (text.endsWith(u'%'))
            return std::nullopt;
    }
    return sizeLength(value);
}

std::optional<double> CssValueParser::staticNum(const Value& value)
{
    Value current = value;
    // The variable is read once, at the time of the call; the number returned does not follow
    // later changes of the variable.
    if (const auto variable = quorlVariableOf(value)) {
        current = variable->value();
    } else if (value.hostAs<QuorlExpressionContext>()) {
        std::optional<Value> evaluated = evaluatedOrNone(value);
        if (!evaluated)
            return std::nullopt;
        current = std::move(*evaluated);
    }
    if (current.isNumber())
        return current.toNumber();
    // Null, true and false are turned away before parseNumber, so a switch or an unset value
    // cannot end up as a number.
    if (current.isNull() || current.isBool())
        return std::nullopt;
    const std::optional<Value> number = ElementRead::parseNumber(current);
    if (!number)
        return std::nullopt;
    return number->toNumber();
}

// ---- Colours

QString CssValueParser::argbToCss(std::int64_t argb)
{
    // Alpha moves from the front of the integer to the end of the text and is left out when
    // opaque: 0xFF336699 gives "#336699" and 0x80336699 gives "#33669980". An integer without
    // alpha bits counts as fully transparent, so 0x336699 gives "#33669900".
    const std::int64_t alpha = (argb >> 24) & 0xFF;
    QString text = u'#' + twoHexDigits(argb >> 16) + twoHexDigits(argb >> 8) + twoHexDigits(argb);
    if (alpha != 0xFF)
        text += twoHexDigits(alpha);
    return text;
}

std::optional<QString> CssValueParser::color(const Value& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.hostAs<QuorlExpressionContext>()) {
        std::optional<Value> evaluated = evaluatedOrNone(value);
        // An expression that yields another expression gives none, which limits the recursion
        // below to a single step.
        if (!evaluated || evaluated->hostAs<QuorlExpressionContext>())
            return std::nullopt;
        return color(*evaluated);
    }
    if (value.isInt())
        return argbToCss(value.toInt());
    // A variable handed over raw gives no colour: reactive colours are bound by the compiler.
    if (quorlVariableOf(value) || value.isHost())
        return std::nullopt;
    const QString text = valueToText(value);
    if (text.startsWith(u'#')) {
        const QStringView digits = QStringView(text).mid(1);
        if (!isHexDigits(digits))
            return std::nullopt;
        switch (digits.size()) {
        case 3:
        case 4:
        case 6:
            return text;
        case 8:
            // Stored texts put alpha first and CSS puts it last: "#80336699" is cut into "336699"
            // and "80" and becomes "#33669980".
            return u'#' + digits.mid(2).toString() + digits.left(2).toString();
        default:
            return std::nullopt;
        }
    }
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))) {
        const std::optional<std::int64_t> argb = hexInteger(QStringView(text).mid(2));
        if (!argb)
            return std::nullopt;
        return argbToCss(*argb);
    }
    return checkedCssText(text);
}

// Reads integers and texts in the "#" and "0x" forms, and drops alpha. Colour names and the short
// forms with 3 or 4 digits give none, although color accepts them, so a caller needs a fallback
// for those.
std::optional<RgbTriple> CssValueParser::rgb(const Value& value)
{
    std::optional<std::int64_t> bits;
    if (value.isInt()) {
        bits = value.toInt();
    } else if (value.isString()) {
        const QString& text = value.toString();
        if (text.startsWith(u'#')) {
            QStringView digits = QStringView(text).mid(1);
            // With eight digits the first two are alpha, so "#80336699" goes on as "336699".
            if (digits.size() == 8)
                digits = digits.mid(2);
            if (digits.size() != 6)
                return std::nullopt;
            bits = hexInteger(digits);
        } else if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))) {
            bits = hexInteger(QStringView(text).mid(2));
        }
    }
    if (!bits)
        return std::nullopt;
    return RgbTriple{static_cast<int>((*bits >> 16) & 0xFF), static_cast<int>((*bits >> 8) & 0xFF),
                     static_cast<int>(*bits & 0xFF)};
}

// The alpha passed in replaces the one in the value: "#80336699" with 0.5 gives
// "rgba(51,102,153,0.5)".
std::optional<QString> CssValueParser::rgba(const Value& value, double alpha)
{
    const std::optional<RgbTriple> channels = rgb(value);
    if (!channels)
        return std::nullopt;
    return QStringLiteral("rgba(") + intToText(channels->r) + u',' + intToText(channels->g) + u',' +
           intToText(channels->b) + u',' + WebNumber::plain(alpha) + u')';
}

QString CssValueParser::themed(const QString& token, const QString& fallback)
{
    return QStringLiteral("var(--") + token + QStringLiteral(", ") + fallback + u')';
}

std::optional<QString> CssValueParser::fontWeight(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    if (*text == u"bold")
        return QStringLiteral("700");
    if (*text == u"normal")
        return QStringLiteral("400");
    // Weights named with a leading "w" lose that letter, so "w600" gives "600"; other texts go on
    // to the check as they are.
    return checkedCssText(text->startsWith(u'w') ? text->mid(1) : *text);
}

std::optional<QString> cssFamilyName(const QString& name)
{
    // Generic names must stay bare, because CSS takes a quoted "serif" for the name of an actual
    // font. The comparison ignores case, but the author's spelling is what is returned.
    static const QStringList generic = {
        QStringLiteral("serif"),        QStringLiteral("sans-serif"),
        QStringLiteral("monospace"),    QStringLiteral("cursive"),
        QStringLiteral("fantasy"),      QStringLiteral("system-ui"),
        QStringLiteral("ui-serif"),     QStringLiteral("ui-sans-serif"),
        QStringLiteral("ui-monospace"), QStringLiteral("ui-rounded"),
        QStringLiteral("math"),         QStringLiteral("emoji"),
        QStringLiteral("fangsong"),
    };
    const QString trimmed = name.trimmed();
    if (generic.contains(trimmed.toLower()))
        return trimmed;
    // A quote or backslash would end the quoted name early.
    if (!checkedCssText(trimmed) || trimmed.contains(u'\'') || trimmed.contains(u'\\'))
        return std::nullopt;
    return u'\'' + trimmed + u'\'';
}

// ---- Problems

std::optional<QString> CssValueParser::lengthProblem(const QuorlElement& element)
{
    // Stops at the first problem, in the order sizes, gaps, then the limits inside "constraints",
    // so an author with several bad lengths sees one message at a time.
    for (const char16_t* name : {u"width", u"height", u"dimension"}) {
        if (std::optional<QString> problem = sizeProblem(element, QString::fromUtf16(name)))
            return problem;
    }
    for (const char16_t* name : {u"spacing", u"runSpacing"}) {
        if (std::optional<QString> problem = gapProblem(element, QString::fromUtf16(name)))
            return problem;
    }
    if (const QuorlElementRef constraints =
            ElementRead::objAt(element, QStringLiteral("constraints"))) {
        for (const char16_t* name : {u"minWidth", u"maxWidth", u"minHeight", u"maxHeight"}) {
            if (std::optional<QString> problem =
                    sizeProblem(*constraints, QString::fromUtf16(name)))
                return problem;
        }
    }
    return std::nullopt;
}

QString CssValueParser::cssUrl(const QString& address)
{
    QString escaped;
    escaped.reserve(address.size() + 8);
    for (const QChar c : address) {
        // A quote would end the CSS text early and a backslash would start an escape, so both get
        // a backslash in front.
        if (c == u'"' || c == u'\\')
            escaped += u'\\';
        // The space ends the escape. A line feed followed by "b" becomes "\a b"; without the space
        // CSS would read "\ab" as one character.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            // A line break cannot stand in a quoted CSS text; its escape can.
            escaped += u'\\' + QString::number(c.unicode(), 16) + u' ';
            continue;
        }
        escaped += c;
    }
    return QStringLiteral("url(\"") + escaped + QStringLiteral("\")");
}

} // namespace quorl
