#pragma once

// Renders every page of a project, for every locale, into a folder that any static web server can
// serve: "index.html" files per page address (the default locale unprefixed, the others under
// "/<locale>/"; a page with an alias at the alias and at its own path), the shared and page
// stylesheets under "_css/", the site's not-found page as "404.html", and the project's "data/"
// assets beside them. Every file goes through the atomic write inside a new folder, which replaces
// the output folder only when the whole site is built (SiteOutput): a failed build leaves the
// previous site as it was.

#include "base/result.h"
#include "web_render/compile_warning.h"
#include "web_server/project_site.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct SiteBuildOptions {
    QString projectDir;
    QString outDir;
    std::optional<QString> configuration;
    // Called once per written page with its output path, in page order, for progress.
    std::function<void(const QString& written)> onPage;
    // How many threads render pages; 0 picks one per core for a large site, one for a small one.
    int threads = 0;
    SiteReadLimits limits;
    // Colours the "quorl" code blocks of Markdown pages (the analyzer's highlighter, which sits
    // above this package); without it they are uncoloured. Called on every rendering thread.
    QuorlSpanHighlighter highlighter;
};

struct SiteBuildSummary {
    int pages = 0;
    int files = 0;
    // "<file>:<line>: <code>: <message>" (the file alone for a warning of a whole page or of the
    // project), once for every distinct warning of every page.
    QStringList warnings;
};

// Fails on the first page (in page order) that does not render or file that cannot be written.
// Pages render on several threads, each with its own loaded copy of the site; the output is the
// same whatever the number of threads.
[[nodiscard]] Result<SiteBuildSummary> buildSite(const SiteBuildOptions& options);

} // namespace quorl
