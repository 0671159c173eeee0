#include "theme_scheme/default_theme.h"

#include "base/value.h"

namespace quorl {

MapRef defaultThemeDocument(const QString& mode, tk::Color seed)
{
    auto colors = std::make_shared<ValueMap>();
    colors->insert(Value(QStringLiteral("primary")), Value(std::int64_t(seed.value())));
    auto document = std::make_shared<ValueMap>();
    document->insert(Value(QStringLiteral("brightness")), Value(mode));
    document->insert(Value(QStringLiteral("colors")), Value(std::move(colors)));
    return document;
}

ValueMap defaultThemeDocuments(tk::Color seed)
{
    ValueMap documents;
    for (const QString& mode : {QStringLiteral("light"), QStringLiteral("dark")})
        documents.insert(Value(mode), Value(defaultThemeDocument(mode, seed)));
    return documents;
}

} // namespace quorl
