#include "project/brand_logo.h"

#include "project/json_fields.h"

namespace quorl {

using namespace json_fields;

Result<BrandLogo> BrandLogo::fromJson(const ValueMap& map)
{
    TRY_ASSIGN(tint, textOrAbsent(map, u"tint", u"brandkit.json"));
    return BrandLogo{text(field(map, u"name")).value_or(QString()),
                     text(field(map, u"path")).value_or(QString()), std::move(tint)};
}

Value BrandLogo::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("path"), path);
    if (tint)
        object.insert(QStringLiteral("tint"), *tint);
    return objectValue(std::move(object));
}

} // namespace quorl
