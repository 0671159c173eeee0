/*
 * Finds the descriptor a parameter path leads to, derives the kind of field from it, and turns
 * typed text into markup or an error message. The field type picks the branch of the check, and
 * whatever a branch accepts must still pass the test for a single whole value. Without a registry
 * the lookups give nothing, so callers need a type of their own to fall back on. Showing a value
 * takes off the outer quotes that the check puts on.
 */
#include "editing/inspector_param_types.h"

#include "base/language_text.h"
#include "base/value.h"
#include "editing/source_line_scan.h"
#include "element_parser/markup/literal_values.h"
#include "vocabulary/builder_registry.h"

#include <algorithm>

namespace quorl {

namespace {

// The pointer leads into the given vector and is valid only while that vector is unchanged.
// Positional descriptors match here as well, unlike in paramDescriptorFor.
const ParamDescriptor* findNamed(const std::vector<ParamDescriptor>& descriptors,
                                 const QString& name)
{
    auto found = std::find_if(descriptors.begin(), descriptors.end(),
                              [&](const ParamDescriptor& d) { return d.name == name; });
    return found == descriptors.end() ? nullptr : &*found;
}

// A block segment ("#padding") names the parameter it is written for.
QString withoutBlockMark(const QString& segment)
{
    return segment.startsWith(u'#') ? segment.mid(1) : segment;
}

// The descriptors of the element, narrowed through the object parameters the segments name.
std::optional<std::vector<ParamDescriptor>>
narrowed(const BuilderRegistry& registry, const QString& elementName, const QStringList& segments)
{
    const BuilderMetadata* metadata = registry.getBuilder(elementName);
    if (!metadata)
        return std::nullopt;
    // With no segments the element's own parameters come back, which is what a path of a single
    // name needs. A parameter without fields leaves nothing, so a segment after it ends the walk.
    std::optional<std::vector<ParamDescriptor>> current = metadata->params;
    for (const QString& segment : segments) {
        if (!current)
            return std::nullopt;
        const ParamDescriptor* found = findNamed(*current, withoutBlockMark(segment));
        if (!found)
            return std::nullopt;
        current = found->fields;
    }
    return current;
}

// Works on a copy, since remove changes the string in place. "double?" becomes "double", so
// nullable and plain parameters get the same field.
QString declaredType(const ParamDescriptor& descriptor)
{
    QString type = descriptor.hostType;
    return type.remove(u'?');
}

bool isNumericType(const ParamDescriptor& descriptor)
{
    const QString type = declaredType(descriptor);
    return type == u"double" || type == u"int" || type == u"num";
}

// Colours are told by how the parameter is read, not by its host type.
bool isColour(const ParamDescriptor& descriptor)
{
    return descriptor.access == QStringLiteral("getColor");
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The test for empty text is needed because all_of holds for an empty range; without it a bare
// "0x" would pass as a colour.
bool isHexNumber(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isHexDigit);
}

// "#" and 6 or 8 characters of a hexadecimal number (a sign allowed), or "0x" and hexadecimal
// digits.
bool isColourLiteral(const QString& value)
{
    if (value.startsWith(u'#')) {
        QStringView digits = QStringView(value).mid(1);
        if (digits.size() != 6 && digits.size() != 8)
            return false;
        if (digits.startsWith(u'+') || digits.startsWith(u'-'))
            digits = digits.mid(1);
        return isHexNumber(digits);
    }
    if (value.startsWith(QStringLiteral("0x")) || value.startsWith(QStringLiteral("0X")))
        return isHexNumber(QStringView(value).mid(2));
    return false;
}

// The length test keeps a lone quote character from counting as both the opening and the closing
// one.
QString unquoted(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// Text typed by the user as the content of a double-quoted value: quotes and line breaks escaped,
// escapes the user typed kept.
QString escapedForSource(QString text)
{
    // The pair goes first. Were single carriage returns replaced before it, one Windows line break
    // would turn into two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            escaped.append(QStringLiteral("\\\""));
        } else if (c == u'\n') {
            escaped.append(QStringLiteral("\\n"));
        } else if (c == u'\\' && i + 1 == text.size()) {
            // A backslash at the very end is doubled, or it would escape the closing quote that
            // checkParamValue adds.
            escaped.append(QStringLiteral("\\\\"));
        } else if (c == u'\\') {
            const QChar next = text[i + 1];
            escaped.append(c);
            // A known escape is copied as a pair and stepped over, so a typed \" stays \" and its
            // quote is not escaped a second time. After another character only the backslash is
            // copied, and the next round handles what follows.
            if (next == u'n' || next == u'"' || next == u'\'' || next == u'\\') {
                escaped.append(next);
                ++i;
            }
        } else {
            escaped.append(c);
        }
    }
    return escaped;
}

bool isMarkupNumber(const QString& value)
{
    // Relies on the element parser's own literal reader, so the field has no number grammar of its
    // own to keep in step.
    const std::optional<Value> number = readNumericLiteral(value);
    return number && number->isNumber();
}

ParamValueCheck accepted(QString value, bool russian)
{
    // A value the parser would read as more than one (a second parameter, a comment, an open
    // quote) would change more of the line than the field it was typed into.
    if (!isWholeValue(value))
        return {inLanguage(russian,
                           u"Enter a single value: close the quotes and brackets, and put spaces "
                           u"only inside quotes",
                           u"Значение должно быть одним: закройте кавычки и скобки, а пробелы "
                           u"пишите только в кавычках"),
                std::nullopt};
    return {std::nullopt, std::move(value)};
}

ParamValueCheck rejected(QString message)
{
    return {std::move(message), std::nullopt};
}

} // namespace

std::optional<std::vector<ParamDescriptor>>
paramFieldsFor(const BuilderRegistry* registry, const QString& elementName, const QStringList& path)
{
    if (!registry || path.isEmpty())
        return std::nullopt;
    return narrowed(*registry, elementName, path);
}

std::optional<ParamDescriptor> paramDescriptorFor(const BuilderRegistry* registry,
                                                  const QString& elementName,
                                                  const QStringList& path)
{
    if (!registry || path.isEmpty())
        return std::nullopt;
    // The last segment names the parameter itself and is left out of the walk. For the path "style
    // size" the fields of style are fetched, then size is looked up among them.
    const std::optional<std::vector<ParamDescriptor>> list =
        narrowed(*registry, elementName, path.mid(0, path.size() - 1));
    if (!list)
        return std::nullopt;
    for (const ParamDescriptor& descriptor : *list) {
        // A positional descriptor of the same name is passed over, and the search goes on to a
        // named one after it.
        if (descriptor.name == path.back() && !descriptor.isPositional)
            return descriptor;
    }
    return std::nullopt;
}

QStringList optionsFor(const BuilderRegistry*, const std::optional<ParamDescriptor>& descriptor)
{
    if (descriptor && descriptor->allowedValues && !descriptor->allowedValues->isEmpty())
        return *descriptor->allowedValues;
    return {};
}

InspectorFieldType fieldTypeOf(const ParamDescriptor& descriptor, const QStringList& options)
{
    // The order decides when several tests hold: a colour stays a colour even with allowed values,
    // and a double with allowed values gets a choice and not a number field.
    if (isColour(descriptor))
        return InspectorFieldType::colour;
    if (descriptor.allowedValues && !descriptor.allowedValues->isEmpty())
        return InspectorFieldType::enumeration;
    if (!options.isEmpty())
        return InspectorFieldType::enumeration;
    if (isNumericType(descriptor))
        return InspectorFieldType::number;
    if (declaredType(descriptor) == u"bool")
        return InspectorFieldType::boolean;
    return InspectorFieldType::text;
}

InspectorFieldType fieldTypeFor(const BuilderRegistry* registry, const ParamDescriptor& descriptor)
{
    const InspectorFieldType type = fieldTypeOf(descriptor, optionsFor(registry, descriptor));
    // Variants can only refine the text fallback; a type found from the descriptor itself stands.
    if (type != InspectorFieldType::text)
        return type;
    std::vector<const ParamDescriptor*> fields;
    if (descriptor.variants) {
        for (const VariantDescriptor& variant : *descriptor.variants) {
            for (const ParamDescriptor& field : variant.params)
                fields.push_back(&field);
        }
    }
    // all_of holds for an empty list, so without this return each plain text parameter would turn
    // into a colour.
    if (fields.empty())
        return type;
    // One differing field is enough to keep the type as text. Variants whose fields are all double
    // or int give a number.
    if (std::all_of(fields.begin(), fields.end(), [](const auto* f) { return isColour(*f); }))
        return InspectorFieldType::colour;
    if (std::all_of(fields.begin(), fields.end(), [](const auto* f) { return isNumericType(*f); }))
        return InspectorFieldType::number;
    return type;
}

ParamValueCheck checkParamValue(const QString& raw, const QStringList& options,
                                InspectorFieldType type, bool russian)
{
    // Text of blanks alone becomes empty here and is refused before the type matters.
    const QString value = raw.trimmed();
    if (value.isEmpty())
        return rejected(inLanguage(russian, u"Empty value", u"Пустое значение"));
    // Values that begin with { or $ skip the type check, so $size is accepted in a number field.
    // They must still be a single whole value.
    if (value.startsWith(u'{') || value.startsWith(u'$'))
        return accepted(value, russian);
    switch (type) {
    case InspectorFieldType::text:
        // Text already in quotes is kept as typed. Anything else is escaped and wrapped: say "hi"
        // becomes "say \"hi\"", and a lone opening quote is escaped like any other.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            return accepted(value, russian);
        return accepted(u'"' + escapedForSource(value) + u'"', russian);
    case InspectorFieldType::number:
        if (isMarkupNumber(value))
            return accepted(value, russian);
        return rejected(inLanguage(russian, u"Expected a number, for example 16",
                                   u"Ожидается число, например 16"));
    case InspectorFieldType::boolean:
        if (value == u"true" || value == u"false")
            return accepted(value, russian);
        return rejected(
            inLanguage(russian, u"Expected true or false", u"Ожидается true или false"));
    case InspectorFieldType::colour: {
        // Quotes are optional in the field but not in the result: #FF0000 is written as "#FF0000"
        // with quotes, while a quoted 0xFF00FF00 is written without them.
        const QString colour = unquoted(value);
        if (!isColourLiteral(colour))
            return rejected(inLanguage(russian,
                                       u"Expected a color: #RRGGBB, #AARRGGBB or 0xAARRGGBB",
                                       u"Ожидается цвет: #RRGGBB, #AARRGGBB или 0xAARRGGBB"));
        if (colour.startsWith(u'#'))
            return accepted(u'"' + colour + u'"', russian);
        return accepted(colour, russian);
    }
    case InspectorFieldType::enumeration: {
        // The choice is compared exactly, including case, and written without quotes.
        const QString choice = unquoted(value);
        if (options.contains(choice))
            return accepted(choice, russian);
        // Names at most the first eight options. With ten, eight are listed and the ellipsis shows
        // that there are more.
        QString text = inLanguage(russian, u"Expected one of: ", u"Ожидается одно из: ") +
                       options.mid(0, 8).join(u", ");
        if (options.size() > 8)
            text += QStringLiteral("…");
        return rejected(text);
    }
    }
    // Each enumerator returns inside the switch, so only a value outside the enumeration gets
    // here.
    return rejected(unparsedValueMessage(russian));
}

QString unparsedValueMessage(bool russian)
{
    return inLanguage(russian, u"The value could not be read", u"Значение не разобрано");
}

// Only the outer quotes go; escapes stay visible. As escapedForSource keeps typed escapes, "a\"b"
// is shown as a\"b and becomes "a\"b" again when sent back unchanged.
QString displayParamValue(const QString& value, InspectorFieldType type)
{
    if (value.startsWith(u'$') || value.startsWith(u'{'))
        return value;
    if (type == InspectorFieldType::text || type == InspectorFieldType::colour)
        return unquoted(value);
    return value;
}

} // namespace quorl
