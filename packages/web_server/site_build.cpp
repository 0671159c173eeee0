#include "web_server/site_build.h"

#include "fs/files.h"
#include "fs/path_guard.h"
#include "web_server/project_site.h"

#include <QDir>
#include <QDirIterator>

namespace quorl {

namespace {

// The output is built again from the project whenever it is lost, so its files are not synced
// one by one (a thousand-page site spent most of its build time waiting for the disk).
constexpr WriteDurability kOutputDurability = WriteDurability::rebuildable;

// Where a page lands in the output folder.
QString outputPathOf(const ProjectSite& site, const QString& page,
                     const std::optional<QString>& locale)
{
    const bool prefixed = locale && site.locales().size() >= 2 && locale != site.defaultLocale();
    const QString prefix = prefixed ? *locale + u'/' : QString();
    if (page == u"404_notfound")
        return prefix + QStringLiteral("404.html");
    if (page == site.entryPage())
        return prefix + QStringLiteral("index.html");
    return prefix + site.addressOf(page) + QStringLiteral("/index.html");
}

Result<int> copyDataAssets(const QString& projectDir, const QString& outDir)
{
    const QString dataDir = projectDir + QStringLiteral("/data");
    int copied = 0;
    QDirIterator files(dataDir, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = QDir(projectDir).relativeFilePath(files.next());
        // A link that leads out of the project is not published.
        const Result<QString> source = resolveInside(projectDir, relative);
        if (!source)
            continue;
        TRY_ASSIGN(bytes, readFileBytes(*source));
        TRY(writeFileAtomicallyInside(outDir, relative, bytes, kOutputDurability));
        ++copied;
    }
    return copied;
}

} // namespace

Result<SiteBuildSummary> buildSite(const SiteBuildOptions& options)
{
    TRY_ASSIGN(site, ProjectSite::load(options.projectDir, options.configuration));
    TRY(createFolderInside(QDir::rootPath(), QDir(options.outDir).absolutePath()));
    TRY_ASSIGN(outDir, resolvePath(QDir(options.outDir).absolutePath()));
    if (outDir == site->projectDir() || outDir.startsWith(site->projectDir() + u'/'))
        return fail(QStringLiteral("site.output"),
                    QStringLiteral("the output folder must lie outside the project"));

    SiteBuildSummary summary;
    std::vector<std::optional<QString>> locales;
    for (const QString& locale : site->locales())
        locales.emplace_back(locale);
    if (locales.empty())
        locales.emplace_back(std::nullopt);
    const QStringList pages = site->pageNames();
    for (const std::optional<QString>& locale : locales) {
        for (const QString& page : pages) {
            Result<SiteRenderResult> rendered = site->renderResult(page, locale);
            if (!rendered) {
                return fail(rendered.error().kind,
                            page + QStringLiteral(" (") + locale.value_or(QStringLiteral("-")) +
                                QStringLiteral("): ") + rendered.error().message);
            }
            if (!rendered->html)
                continue;
            const QString path = outputPathOf(*site, page, locale);
            TRY(writeTextFileAtomicallyInside(outDir, path, *rendered->html, kOutputDurability));
            ++summary.pages;
            ++summary.files;
            for (const CompileWarning& warning : rendered->warnings) {
                summary.warnings.append(locale.value_or(QStringLiteral("-")) + u':' + page +
                                        QStringLiteral(": ") + warning.code + QStringLiteral(": ") +
                                        warning.message);
            }
            if (options.onPage)
                options.onPage(path);
        }
    }
    for (auto css = site->cssFiles().constBegin(); css != site->cssFiles().constEnd(); ++css) {
        TRY(writeTextFileAtomicallyInside(
            outDir, QStringLiteral("_css/") + css.key() + QStringLiteral(".css"), css.value(),
            kOutputDurability));
        ++summary.files;
    }
    TRY_ASSIGN(assets, copyDataAssets(site->projectDir(), outDir));
    summary.files += assets;
    return summary;
}

} // namespace quorl
