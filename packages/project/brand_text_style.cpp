/*
 * Reads and writes one text style, with two ways of turning input down. Without a numeric font
 * size there is no style, which is a success holding nothing; a mistyped font family or colour is
 * an error for the whole read. Most numbers are kept as the JSON value itself, not converted.
 */
#include "project/brand_text_style.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

namespace quorl {

using namespace json_fields;
using namespace value_fields;

namespace {

Value numberOrNull(const Value& value)
{
    return value.isNumber() ? value : Value();
}

} // namespace

Result<std::optional<BrandTextStyle>> BrandTextStyle::fromJson(const Value& value)
{
    const ValueMap* object = mapOf(value);
    // Tested before the texts are read, so an object without a numeric size gives nothing even
    // when its "color" is mistyped.
    if (!object || !field(*object, u"fontSize").isNumber())
        return std::optional<BrandTextStyle>();
    BrandTextStyle style;
    style.fontSize = field(*object, u"fontSize");
    // The one number that is converted: 650.7 becomes 650.
    style.fontWeight = truncatedInteger(field(*object, u"fontWeight"));
    style.lineHeight = numberOrNull(field(*object, u"lineHeight"));
    style.letterSpacing = numberOrNull(field(*object, u"letterSpacing"));
    TRY_ASSIGN(fontFamily, textOrAbsent(*object, u"fontFamily", u"brandkit.json"));
    TRY_ASSIGN(color, textOrAbsent(*object, u"color", u"brandkit.json"));
    style.fontFamily = std::move(fontFamily);
    style.color = std::move(color);
    return std::optional<BrandTextStyle>(std::move(style));
}

Value BrandTextStyle::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("fontSize"), fontSize);
    if (fontWeight)
        object.insert(QStringLiteral("fontWeight"), *fontWeight);
    if (!lineHeight.isNull())
        object.insert(QStringLiteral("lineHeight"), lineHeight);
    if (!letterSpacing.isNull())
        object.insert(QStringLiteral("letterSpacing"), letterSpacing);
    if (fontFamily)
        object.insert(QStringLiteral("fontFamily"), *fontFamily);
    if (color)
        object.insert(QStringLiteral("color"), *color);
    return objectValue(std::move(object));
}

} // namespace quorl
