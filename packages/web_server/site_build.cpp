#include "web_server/site_build.h"

#include "engine/engine_context.h"
#include "fs/files.h"
#include "fs/open_folders.h"
#include "fs/path_guard.h"
#include "web_server/project_site.h"
#include "web_server/site_output.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace quorl {

namespace {

// The output is built again from the project whenever it is lost, so its files are not synced
// one by one (a thousand-page site spent most of its build time waiting for the disk), and it is
// written into a staging folder that replaces the output whole at the end, so a new file needs no
// temporary and rename of its own.
constexpr WriteDurability kOutputDurability = WriteDurability::staged;

// Where a page lands in the output folder: at its address, and a page with an alias (or the entry
// page, whose address is the root) also at its own path, so that links by page path keep working
// (both copies name the address as canonical).
QStringList outputPathsOf(const ProjectSite& site, const QString& page,
                          const std::optional<QString>& locale)
{
    const bool prefixed = locale && site.locales().size() >= 2 && locale != site.defaultLocale();
    const QString prefix = prefixed ? *locale + u'/' : QString();
    if (page == u"404_notfound")
        return {prefix + QStringLiteral("404.html")};
    if (page == site.entryPage())
        return {prefix + QStringLiteral("index.html"),
                prefix + page + QStringLiteral("/index.html")};
    QStringList paths = {prefix + site.addressOf(page) + QStringLiteral("/index.html")};
    if (site.addressOf(page) != page)
        paths.append(prefix + page + QStringLiteral("/index.html"));
    return paths;
}

// The project's "data/" files, copied to the output as they are by whoever takes the next one:
// a thread of its own from the start, and the rendering threads once the pages run out.
class AssetCopy {
public:
    AssetCopy(OpenFolders& projectDir, OpenFolders& outDir)
        : m_projectDir(projectDir)
        , m_outDir(outDir)
    {
        QDirIterator files(projectDir.root().resolved + QStringLiteral("/data"), QDir::Files,
                           QDirIterator::Subdirectories);
        const QDir project(projectDir.root().resolved);
        while (files.hasNext())
            m_files.append(project.relativeFilePath(files.next()));
    }

    // Copies files until none is left or a copy failed.
    void copyAll()
    {
        while (!m_stop) {
            const qsizetype index = m_next++;
            if (index >= m_files.size())
                return;
            const Result<bool> copied = copyOne(m_files[index]);
            const std::lock_guard lock(m_mutex);
            if (!copied) {
                m_stop = true;
                if (!m_error)
                    m_error = copied.error();
            } else if (*copied) {
                ++m_copied;
            }
        }
    }

    // How many files were copied, or the first failure.
    [[nodiscard]] Result<int> result()
    {
        const std::lock_guard lock(m_mutex);
        if (m_error)
            return tl::unexpected<Error>(*m_error);
        return m_copied;
    }

private:
    // False for a file that is not published: a link that leads out of the project.
    Result<bool> copyOne(const QString& relative) const
    {
        const Result<void> copied =
            copyFileInside(m_projectDir, m_outDir, relative, kOutputDurability);
        if (!copied) {
            // One whose path does not resolve inside the project is left out; one inside that
            // cannot be read or written fails the build.
            if (!resolveInside(m_projectDir.root(), relative))
                return false;
            return tl::unexpected<Error>(copied.error());
        }
        return true;
    }

    OpenFolders& m_projectDir;
    OpenFolders& m_outDir;
    QStringList m_files;
    std::atomic<qsizetype> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    int m_copied = 0;
    std::optional<Error> m_error;
};

// One page of one locale to render and write.
struct PageJob {
    std::optional<QString> locale;
    QString page;
};

struct PageOutcome {
    bool done = false;
    std::optional<Error> error;
    // Empty when the page has no HTML to write (it renders as something else).
    QStringList paths;
    QStringList warnings;
};

// What the rendering threads share: the next job to take, each job's outcome, and a stop flag
// the first failure raises so that no thread starts another page.
struct PageRun {
    explicit PageRun(const std::vector<PageJob>& pageJobs)
        : jobs(pageJobs)
        , outcomes(pageJobs.size())
    {}

    const std::vector<PageJob>& jobs;
    std::vector<PageOutcome> outcomes;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    // The first outcome the reporting thread waits for; only its completion (or a thread's end)
    // wakes that thread, not every page.
    std::size_t reported = 0;
    int running = 0;
    std::optional<Error> loadError;
    // Stylesheet and cut font files are named by their contents, so the copies' sets only add
    // to each other.
    QMap<QString, QString> cssFiles;
    QMap<QString, QByteArray> fontFiles;
};

void collectWrittenFiles(const ProjectSite& site, PageRun& into)
{
    for (auto css = site.cssFiles().constBegin(); css != site.cssFiles().constEnd(); ++css)
        into.cssFiles.insert(css.key(), css.value());
    const QHash<QString, QByteArray> fonts = site.cutFontFiles();
    for (auto font = fonts.constBegin(); font != fonts.constEnd(); ++font)
        into.fontFiles.insert(font.key(), font.value());
}

PageOutcome renderPage(ProjectSite& site, OpenFolders& outDir, const PageJob& job)
{
    PageOutcome outcome;
    const QString localeName = job.locale.value_or(QStringLiteral("-"));
    Result<SiteRenderResult> rendered = site.renderResult(job.page, job.locale);
    if (!rendered) {
        outcome.error =
            Error(rendered.error().kind, job.page + QStringLiteral(" (") + localeName +
                                             QStringLiteral("): ") + rendered.error().message);
        return outcome;
    }
    if (!rendered->html)
        return outcome;
    for (const QString& path : outputPathsOf(site, job.page, job.locale)) {
        if (Result<void> written =
                writeTextFileAtomicallyInside(outDir, path, *rendered->html, kOutputDurability);
            !written) {
            outcome.error = written.error();
            return outcome;
        }
        outcome.paths.append(path);
    }
    for (const CompileWarning& warning : rendered->warnings) {
        const QString place = warning.location.isEmpty() ? job.page : warning.location;
        outcome.warnings.append(place + QStringLiteral(": ") + warning.code + QStringLiteral(": ") +
                                warning.message);
    }
    return outcome;
}

void renderPages(ProjectSite& site, OpenFolders& outDir, PageRun& run)
{
    while (!run.stop) {
        const std::size_t index = run.next++;
        if (index >= run.jobs.size())
            break;
        PageOutcome outcome = renderPage(site, outDir, run.jobs[index]);
        if (outcome.error)
            run.stop = true;
        outcome.done = true;
        bool awaited = false;
        {
            const std::lock_guard lock(run.mutex);
            run.outcomes[index] = std::move(outcome);
            awaited = index == run.reported;
        }
        if (awaited)
            run.changed.notify_all();
    }
}

// Small sites render on the calling thread: loading the site again per thread costs more than
// their pages do.
int threadCountFor(const SiteBuildOptions& options, std::size_t jobs)
{
    constexpr std::size_t kPagesPerThread = 32;
    const int wanted =
        options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount());
    const std::size_t useful = std::max<std::size_t>(1, jobs / kPagesPerThread);
    return int(std::min<std::size_t>(std::size_t(wanted), options.threads > 0 ? jobs : useful));
}

// Renders every job on the calling thread with the site it loaded.
void runJobsHere(ProjectSite& site, const SiteBuildOptions& options, OpenFolders& outDir,
                 PageRun& run)
{
    for (std::size_t index = 0; index < run.jobs.size(); ++index) {
        PageOutcome& outcome = run.outcomes[index];
        outcome = renderPage(site, outDir, run.jobs[index]);
        outcome.done = true;
        if (outcome.error)
            break;
        if (options.onPage) {
            for (const QString& path : outcome.paths)
                options.onPage(path);
        }
    }
    collectWrittenFiles(site, run);
}

// Renders the jobs on `threadCount` threads, each an engine of its own with its own loaded copy
// of the site, and reports written pages to `onPage` in page order as they complete.
// The copies take what the first site found once: whether its pages switch the theme, and its
// table of text font chunks, which they cut as their pages need them.
void runJobsOnThreads(const SiteBuildOptions& options, OpenFolders& outDir, PageRun& run,
                      int threadCount, ProjectSite& first,
                      const std::shared_ptr<OpenFolders>& projectDir, AssetCopy& assets)
{
    const bool switchesTheme = first.switchesTheme();
    run.running = threadCount;
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            EngineContext engine({{}, QStringLiteral("site build ") + QString::number(i)});
            EngineContext::Scope scope(engine);
            Result<std::unique_ptr<ProjectSite>> loaded =
                ProjectSite::load(options.projectDir, options.configuration, options.limits);
            if (loaded) {
                (*loaded)->setQuorlSpanSplitter(options.highlighter);
                (*loaded)->setKeepsRenders(false);
                (*loaded)->setSwitchesTheme(switchesTheme);
                (*loaded)->shareFontChunks(first);
                (*loaded)->readThrough(projectDir);
                (*loaded)->shareListedSources(first);
                renderPages(**loaded, outDir, run);
                if (!run.stop)
                    assets.copyAll();
            } else {
                const std::lock_guard lock(run.mutex);
                run.loadError = loaded.error();
                run.stop = true;
            }
            // The copy is released on its own engine; only its stylesheets and cut fonts leave
            // the thread.
            const std::lock_guard lock(run.mutex);
            if (loaded)
                collectWrittenFiles(**loaded, run);
            --run.running;
            run.changed.notify_all();
        });
    }
    {
        std::unique_lock lock(run.mutex);
        for (;;) {
            while (run.reported < run.outcomes.size() && run.outcomes[run.reported].done) {
                const PageOutcome& outcome = run.outcomes[run.reported++];
                if (options.onPage && !outcome.error) {
                    for (const QString& path : outcome.paths)
                        options.onPage(path);
                }
            }
            if (run.running == 0)
                break;
            run.changed.wait(lock);
        }
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

Result<SiteBuildSummary> buildSite(const SiteBuildOptions& options)
{
    TRY_ASSIGN(site, ProjectSite::load(options.projectDir, options.configuration, options.limits));
    site->setQuorlSpanSplitter(options.highlighter);
    site->setKeepsRenders(false);
    // The chunks of the text fonts are cut as the pages need them, shared by every rendering
    // copy of the site: a site of Latin text cuts the Latin chunk of each weight and no other.
    // Those every page names are cut while the pages are listed and the copies load.
    site->listFontsToCut();
    std::jthread commonCuts([&site] { site->cutCommonFontChunks(); });
    TRY_ASSIGN(finalDir, resolvePath(QDir(options.outDir).absolutePath()));
    if (isAtOrBelow(finalDir, site->projectDir()) || isAtOrBelow(site->projectDir(), finalDir))
        return fail(QStringLiteral("site.output"),
                    QStringLiteral("the output folder must lie outside the project"));
    TRY_ASSIGN(output, SiteOutput::begin(finalDir));
    // The staging folder and the project are resolved once, and the folders below them that
    // the build reaches are kept open for its next file; every file written or copied is still
    // checked against them.
    TRY_ASSIGN(stagingFolder, resolveFolder(output->stagingDir()));
    TRY_ASSIGN(projectFolder, resolveFolder(site->projectDir()));
    OpenFolders outDir(std::move(stagingFolder), /*createsInNew=*/true);
    const auto projectDir = std::make_shared<OpenFolders>(std::move(projectFolder));
    site->readThrough(projectDir);

    std::vector<std::optional<QString>> locales;
    for (const QString& locale : site->locales())
        locales.emplace_back(locale);
    if (locales.empty())
        locales.emplace_back(std::nullopt);
    std::vector<PageJob> jobs;
    for (const std::optional<QString>& locale : locales) {
        for (const QString& page : site->publishedPageNames())
            jobs.push_back({locale, page});
    }

    PageRun run(jobs);
    const int threadCount = threadCountFor(options, jobs.size());
    AssetCopy assets(*projectDir, outDir);
    if (threadCount > 1) {
        // The assets are copied while the pages render: on a large site they are as many files
        // as the pages.
        std::thread assetThread([&assets] { assets.copyAll(); });
        runJobsOnThreads(options, outDir, run, threadCount, *site, projectDir, assets);
        assetThread.join();
    } else {
        runJobsHere(*site, options, outDir, run);
        assets.copyAll();
    }
    if (run.loadError)
        return tl::unexpected<Error>(*run.loadError);

    SiteBuildSummary summary;
    QSet<QString> seenWarnings;
    for (const PageOutcome& outcome : run.outcomes) {
        if (outcome.error)
            return tl::unexpected<Error>(*outcome.error);
        if (!outcome.done || outcome.paths.isEmpty())
            continue;
        ++summary.pages;
        summary.files += int(outcome.paths.size());
        // The pages of every locale give the same warnings of one source.
        for (const QString& warning : outcome.warnings) {
            if (!seenWarnings.contains(warning)) {
                seenWarnings.insert(warning);
                summary.warnings.append(warning);
            }
        }
    }
    for (auto css = run.cssFiles.constBegin(); css != run.cssFiles.constEnd(); ++css) {
        TRY(writeTextFileAtomicallyInside(
            outDir, QStringLiteral("_css/") + css.key() + QStringLiteral(".css"), css.value(),
            kOutputDurability));
        ++summary.files;
    }
    for (auto font = run.fontFiles.constBegin(); font != run.fontFiles.constEnd(); ++font) {
        TRY(writeFileAtomicallyInside(outDir, font.key(), font.value(), kOutputDurability));
        ++summary.files;
    }
    TRY_ASSIGN(copied, assets.result());
    summary.files += copied;
    TRY(output->commit());
    return summary;
}

} // namespace quorl
