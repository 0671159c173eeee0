/*
 * Converts one logo between its JSON object and a value: a mistyped name or path quietly becomes
 * empty text, while a mistyped tint ends the read early with an error.
 */
#include "project/brand_logo.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

namespace quorl {

using namespace json_fields;
using namespace value_fields;

Result<BrandLogo> BrandLogo::fromJson(const ValueMap& map)
{
    TRY_ASSIGN(tint, textOrAbsent(map, u"tint", u"brandkit.json"));
    return BrandLogo{textOf(field(map, u"name")).value_or(QString()),
                     textOf(field(map, u"path")).value_or(QString()), std::move(tint)};
}

Value BrandLogo::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("path"), path);
    // An absent tint writes no key, so it is absent again when read back.
    if (tint)
        object.insert(QStringLiteral("tint"), *tint);
    return objectValue(std::move(object));
}

} // namespace quorl
