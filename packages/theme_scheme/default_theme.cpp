#include "theme_scheme/default_theme.h"

#include "base/value.h"

#include "toolkit/material/color_scheme.h"

namespace quorl {

MapRef defaultThemeDocument(const QString& mode, tk::Color seed)
{
    // Dark mode takes the seed's light tone as its primary, as a dark scheme of the seed has it:
    // the seed itself is too dark on a dark page. The scheme seeded from either is the same.
    const tk::Color primary =
        mode == u"dark" ? tk::ColorScheme::fromSeed(seed, tk::Brightness::dark).primary : seed;
    auto colors = std::make_shared<ValueMap>();
    colors->insert(Value(QStringLiteral("primary")), Value(std::int64_t(primary.value())));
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
