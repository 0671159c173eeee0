#pragma once

// The extra head markup of every page of a project site: icon links for the files of the favicon
// folder, then alternate-language links, the canonical link, the social card meta tags and the
// site's structured data. Absolute addresses need the site's origin; without one only the icon
// links and a relative canonical link are written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

struct SiteHeadInputs {
    // "https://example.com", without a trailing "/".
    std::optional<QString> origin;
    QStringList locales;
    std::optional<QString> defaultLocale;
    QString entryPage;
    std::optional<QString> displayName;
    // File names in the favicon folder, sorted; the reader gives a file's bytes.
    QStringList iconFiles;
    std::function<std::optional<QByteArray>(const QString& fileName)> readIcon;
};

// The favicon folder inside the project; icons are served at "/" + this + "/" + name.
inline constexpr char kFaviconFolder[] = "data/images/favicon";

// Icon links, then the SEO head of the page at `address` in `locale`; `title` is the page's
// title (else the requested page), `description` the page's description.
[[nodiscard]] QString siteHead(const SiteHeadInputs& inputs, const QString& address,
                               const std::optional<QString>& locale, const QString& title,
                               const std::optional<QString>& description);

} // namespace quorl
