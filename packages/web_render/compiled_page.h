#pragma once

// CompiledPage: one compiled page ready to be served: its body HTML, stylesheets, script, data
// and metadata; `toDocument` wraps them into the finished HTML document, in a fixed order so the
// same page always gives the same text.

#include "base/value_map.h"
#include "web_render/author_assets.h"
#include "web_render/compile_warning.h"
#include "web_render/site_settings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

struct CompiledPage {
    QString html;
    QString css;
    QHash<QString, QSet<QString>> iconNames;
    QStringList preloadFonts;
    QString baseCss;
    QString pageCss;
    QString js;
    std::optional<QString> description;
    std::optional<QString> title;
    QString lang;
    QStringList jsonLd;
    std::vector<AuthorScript> authorScripts;
    std::vector<CompileWarning> warnings;
    ValueMap data;
    QString localeRuntime;

    struct DocumentOptions {
        std::optional<SiteAnalytics> analytics;
        // The author scripts to load; none writes neither their tags nor the embed runtime.
        std::optional<std::vector<AuthorScript>> scripts;
        // Extra head markup (icons, the SEO head), written unchanged.
        QString head;
        bool switchesTheme = false;
        QString fallbackTitle;
        // Stylesheet addresses in place of the inline stylesheet; an empty list gives none.
        std::optional<QStringList> cssLinks;
        // The integrity value ("sha384-…") of a linked stylesheet, by its address.
        QHash<QString, QString> linkIntegrity;
        // Font files to preload in place of the page's own list.
        std::optional<QStringList> preloadFonts;
    };

    [[nodiscard]] QString toDocument(const DocumentOptions& options) const;
};

// A structured-data script element holding `text`, with "<" escaped.
[[nodiscard]] QString jsonLdScript(const QString& text);

} // namespace quorl
