#pragma once

// ProjectSite: the web site view of one project folder. It reads the project's manifest, themes,
// locale files, page aliases, fonts and site settings once (`load`), resolves request paths to a
// locale and a page, and renders pages into whole HTML documents with one compiler per locale and
// address mode. Rendered plans are cached with the size and nanosecond modification time of every
// file they read (page, imports, strings, assets), so an unchanged page is only re-wrapped.
//
// Every file the site reads is a project-relative path checked to stay inside the canonical
// project folder (links resolved); a path holding ".." is refused before anything is read.
//
// Owned by its caller (the site build, the preview server); used on one thread.

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "fs/open_folders.h"
#include "fs/path_guard.h"
#include "web_render/author_assets.h"
#include "web_render/compile_warning.h"
#include "web_render/icon_web_names.h"
#include "web_render/render_plan.h"
#include "web_render/site_settings.h"
#include "web_server/code_highlighter.h"
#include "web_server/site_fonts.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class WebCompiler;

// How much the site reads at most from one file: a page or an import, a JSON file (manifest,
// themes, strings, fonts and icon fonts files). Past a limit the read fails with a message that
// names the file and the limit.
struct SiteReadLimits {
    qint64 markupBytes = qint64(64) << 20;
    qint64 jsonBytes = qint64(512) << 20;
};

struct SiteRequest {
    std::optional<QString> locale;
    // The locale was chosen from the reader's languages.
    bool negotiable = false;
    QString page;
    // The path began with a locale code.
    bool prefixed = false;
};

struct SiteRenderResult {
    bool authorAssetsIncluded = false;
    // None when the page has no source (the caller answers "not found").
    std::optional<QString> html;
    std::vector<CompileWarning> warnings;
};

class ProjectSite {
public:
    // Text assets larger than this are not read.
    static constexpr qint64 kMaxTextAssetBytes = 262144;
    // Image probes read at most this much of a file.
    static constexpr qint64 kAssetHeadBytes = 65536;
    // Script files larger than this get no integrity value.
    static constexpr qint64 kMaxScriptBytes = qint64(16) << 20;
    // Rendered plans kept; the oldest goes first.
    static constexpr std::size_t kMaxCachedRenders = 256;

    // Fails when "project.json" is not a valid manifest, leads out of the project or passes the
    // JSON limit, or the folder does not exist.
    [[nodiscard]] static Result<std::unique_ptr<ProjectSite>>
    load(const QString& projectDir, const std::optional<QString>& configurationName = {},
         const SiteReadLimits& limits = {});
    ~ProjectSite();

    [[nodiscard]] SiteRequest resolveRequest(const QString& path,
                                             const std::optional<QString>& language) const;
    // Fails when the page, a theme layer or a strings file cannot be read or the compile fails.
    [[nodiscard]] Result<SiteRenderResult> renderResult(const QString& page,
                                                        std::optional<QString> locale);
    // The absolute path of the page's source, the site's "404_notfound" page for a page without
    // one, or none.
    [[nodiscard]] std::optional<QString> resolvePage(const QString& page) const;
    // The first alias address of the page, else the page name.
    [[nodiscard]] QString addressOf(const QString& page) const;

    // Project-relative readers for the compiler: none for refused paths, missing files, text over
    // the size limit and text that is not UTF-8.
    [[nodiscard]] std::optional<QByteArray> readAssetHead(const QString& path);
    [[nodiscard]] std::optional<QString> readAssetText(const QString& path);
    // A project data file for JsonData, up to the JSON size limit.
    [[nodiscard]] std::optional<QString> readDataText(const QString& path);

    // ---- Assets served as they are (the preview server's "data/" paths and root icons)

    // The project file of a site path, by its text alone: none for anything but a plain project
    // path (a scheme, a backslash, an empty, "." or ".." segment, a segment starting with ".").
    [[nodiscard]] std::optional<QString> assetFile(const QString& sitePath) const;
    // The bytes of the asset at a site path (without its leading "/"), read off the calling
    // thread; none for a refused path, a path leading out of the project through a link, or a
    // missing file. Uses the site only before it starts reading.
    [[nodiscard]] Task<std::optional<QByteArray>> readAsset(QString sitePath);
    // The favicon folder's icon file whose name equals `name` exactly (case included), or none.
    [[nodiscard]] std::optional<QString> rootIcon(const QString& name);

    // Page names of every source under the pages folder ("blog/post"), sorted.
    [[nodiscard]] QStringList pageNames() const;
    // The pages a build writes: the sources that show something, not those that only define
    // macros for others to import. Reading every source, it also answers switchesTheme().
    [[nodiscard]] QStringList publishedPageNames();

    // The markup highlighter that colours "quorl" code blocks; without one they are uncoloured
    // on the code block colours. Set before the first render.
    void setQuorlSpanSplitter(QuorlSpanHighlighter splitter)
    {
        m_spanSplitter = std::move(splitter);
    }

    // Written inline (true) or as hashed CSS files (false, the default).
    void setInlineCss(bool inlineCss) { m_inlineCss = inlineCss; }
    // Every element written with "data-quorl-src" ("file:start:end", the project-relative file
    // and the UTF-16 offsets of its own lines) and "data-quorl-name": the editor's preview only.
    // Set before the first render.
    void setStampSources(bool stamp) { m_stampSources = stamp; }
    // Texts that win over the files on disk (the editor's unsaved buffers), by absolute path.
    void setOverrides(std::map<QString, QString> overrides);
    // Hashed CSS file name (without ".css") to its text.
    [[nodiscard]] const QHash<QString, QString>& cssFiles() const { return m_cssFiles; }
    // The font files cut for pages written with CSS files, by site path (without the leading
    // "/"): text font chunks and icon fonts cut to a page's icons.
    [[nodiscard]] QHash<QString, QByteArray> cutFontFiles() const { return m_cutFonts.files(); }

    [[nodiscard]] const QString& projectDir() const { return m_projectDir; }
    [[nodiscard]] const QString& pagesDir() const { return m_pagesDir; }
    [[nodiscard]] const QString& entryPage() const { return m_entryPage; }
    [[nodiscard]] const QStringList& locales() const { return m_locales; }
    [[nodiscard]] const std::optional<QString>& defaultLocale() const { return m_defaultLocale; }
    [[nodiscard]] const std::vector<std::pair<QString, QString>>& aliases() const
    {
        return m_aliases;
    }
    [[nodiscard]] const QStringList& settingsProblems() const { return m_settingsProblems; }
    // Project files the site does not use, each with its problem (a strings file whose name is no
    // locale code, a fonts file that leads out of the project); these reach every page's warnings.
    [[nodiscard]] const std::vector<std::pair<QString, QString>>& fileProblems() const
    {
        return m_fileProblems;
    }
    // Whether any page source calls theme.set or theme.toggle.
    [[nodiscard]] bool switchesTheme();
    // Takes the answer of another copy of this site, loaded from the same folder for the same
    // build (the site build's rendering threads), which would otherwise read every page again.
    void setSwitchesTheme(bool switches) { m_switchesTheme = switches; }
    // Takes the page sources another copy of this site read for its page list (a build's
    // rendering threads), so that no page source is read twice in one build.
    void shareListedSources(const ProjectSite& listed) { m_listedSources = listed.m_listedSources; }
    // Whether rendered plans are kept for the next request of the same page (the default, for
    // the preview and the server). A site build renders every page once: kept, its plans only
    // grow the memory each page's allocations fault in and the exit unmaps.
    void setKeepsRenders(bool keeps) { m_keepsRenders = keeps; }
    // Reads the project's files that pages take (a Markdown source) through folders kept open,
    // shared by a build's copies of the site: a build reads thousands of files from a project
    // that does not change under it. Used only while no render is kept.
    void readThrough(std::shared_ptr<OpenFolders> projectFolders)
    {
        m_projectFolders = std::move(projectFolders);
    }
    // Lists the text fonts whose chunks pages cut as they first need them; pages written with CSS
    // files do it on their first render otherwise.
    void listFontsToCut()
    {
        // Listing the fonts looks for the product's font files: once, not per page.
        if (!m_cutFonts.fontsListed())
            m_cutFonts.useFontsToCut(fontsToCut());
    }
    // Cuts the Latin chunks of the product's text font, which every page written with CSS files
    // names, now (see SiteFonts::cutLatinChunks). After listFontsToCut; safe beside a render.
    void cutCommonFontChunks();
    // Shares the chunk cuts with another copy of this site (see setSwitchesTheme): each chunk is
    // cut once by whichever copy needs it first. Before this copy renders.
    void shareFontChunks(const ProjectSite& cut) { m_cutFonts.adoptFontChunks(cut.m_cutFonts); }

private:
    struct FileStamp {
        qint64 size = -1;
        std::int64_t modifiedNs = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    using Sources = std::map<QString, FileStamp>;
    struct CachedRender {
        RenderPlan plan;
        Sources sources;
    };
    // A document a page read: its project-relative file and its text.
    struct SourceText {
        QString file;
        QString text;
    };

    ProjectSite() = default;

    // The resolved path of a file of the pages folder, or why it is refused.
    [[nodiscard]] Result<QString> insidePages(const QString& relativePath) const;
    [[nodiscard]] std::optional<QString> insideProject(const QString& relativePath) const;
    // A page or import source: its override, else the file, within the markup limit.
    [[nodiscard]] Result<QString> readSource(const QString& absolutePath) const;
    // The pages folder relative to the project, ending in "/", where a build reads through the
    // folders it keeps open; none otherwise.
    [[nodiscard]] std::optional<QString> pagesFolderInProject() const;
    // The path overrides are compared by: links resolved when the file exists.
    [[nodiscard]] static QString comparablePath(const QString& absolutePath);
    // The project's text fonts and the product's default one.
    [[nodiscard]] std::vector<std::pair<QString, QString>> fontsToCut() const;
    [[nodiscard]] static FileStamp stampOf(const QString& absolutePath);
    void noteRead(const QString& absolutePath);
    [[nodiscard]] Result<std::optional<Value>> themeFor(const QString& name,
                                                        QStringList& problems) const;
    [[nodiscard]] Result<std::optional<ValueMap>>
    readLocale(const std::optional<QString>& locale) const;
    [[nodiscard]] std::optional<QString> localePath(const std::optional<QString>& locale) const;
    [[nodiscard]] Result<WebCompiler*> compilerFor(const std::optional<QString>& locale,
                                                   const QString& mode);
    [[nodiscard]] Result<RenderPlan> makePlan(const QString& pageFile,
                                              const std::optional<QString>& locale,
                                              const QString& mode, Sources& sources);
    void storeRender(const QString& key, CachedRender render);
    // Gives every warning its "file:line" (the page's file for a warning of the page as a whole).
    static void locateWarnings(std::vector<CompileWarning>& warnings,
                               const QHash<QString, SourceText>& documents,
                               const QString& pageFile);
    [[nodiscard]] QString documentOf(const RenderPlan& plan, const QString& pageKey,
                                     const std::optional<QString>& locale,
                                     std::vector<AuthorScript> scripts);
    // The site's display name, else the project's title; none when neither is set.
    [[nodiscard]] std::optional<QString> siteTitle() const;
    // The page's title: its own, else its main heading, else the project's name.
    [[nodiscard]] QString titleOf(const RenderPlan& plan, const QString& pageKey) const;
    // Icons, alternate links, canonical link, social card and structured data of a page.
    [[nodiscard]] QString headOf(const RenderPlan& plan, const QString& pageKey,
                                 const std::optional<QString>& locale);
    // File names of the favicon folder's images and icons, sorted; listed once.
    [[nodiscard]] const QStringList& iconFiles();
    [[nodiscard]] const std::vector<AuthorScript>& siteScripts();
    // Adds the integrity value of a script served from the project, unless it has one.
    void withIntegrity(AuthorScript& script);
    [[nodiscard]] const std::optional<SiteAnalytics>& siteAnalytics();
    // The settings' "requestHeaderOrigins": the origins besides the site's own that get the page
    // request headers of HttpHeaders.
    [[nodiscard]] const QStringList& requestHeaderOrigins();
    [[nodiscard]] const std::optional<SiteCaptcha>& siteCaptcha();
    // The page's source, within the markup limit. Called from several threads at once.
    [[nodiscard]] Result<QString> readPageSource(const QString& page) const;
    // The source file of a page reached through the kept folders without a link, or none.
    [[nodiscard]] std::optional<QString> plainPageFile(const QString& page) const;
    // Whether a source calls theme.set or theme.toggle outside a comment line. Thread-safe.
    [[nodiscard]] static bool sourceSwitchesTheme(const QString& text);
    // A project font file to cut, or none when it is missing, outside the project or too large.
    [[nodiscard]] std::optional<QByteArray> readFontFile(const QString& path) const;

    QString m_projectDir;
    SiteReadLimits m_limits;
    QString m_pagesDir;
    ResolvedFolder m_projectFolder;
    std::shared_ptr<OpenFolders> m_projectFolders;
    // A build's page sources as its page list read them, by the file's resolved path: only
    // those reached through the kept folders without a link.
    std::shared_ptr<const QHash<QString, QString>> m_listedSources;
    // None while the pages folder does not exist.
    std::optional<ResolvedFolder> m_pagesFolder;
    QString m_entryPage;
    QStringList m_locales;
    QHash<QString, QString> m_localeFiles;
    std::optional<QString> m_defaultLocale;
    std::vector<std::pair<QString, QString>> m_aliases;
    std::vector<std::pair<QString, QStringList>> m_themeLayers;
    std::vector<std::pair<QString, QString>> m_fonts;
    std::vector<IconWebSet> m_iconSets;
    ValueMap m_settings;
    std::optional<QString> m_origin;
    std::optional<QString> m_displayName;
    // The project's own title, which names a page that has neither a title nor a heading.
    std::optional<QString> m_projectTitle;
    std::optional<QStringList> m_iconFiles;
    QStringList m_settingsProblems;
    std::vector<std::pair<QString, QString>> m_fileProblems;
    bool m_inlineCss = false;
    bool m_stampSources = false;
    QHash<QString, QString> m_overrides;
    // The project-relative file of each source path of the page being compiled, for its stamps.
    QHash<QString, QString> m_stampFiles;
    QuorlSpanHighlighter m_spanSplitter;

    std::optional<std::vector<AuthorScript>> m_siteScripts;
    std::optional<std::optional<SiteAnalytics>> m_siteAnalytics;
    std::optional<std::optional<SiteCaptcha>> m_siteCaptcha;
    std::optional<bool> m_switchesTheme;
    std::optional<QStringList> m_requestHeaderOrigins;

    std::map<QString, std::unique_ptr<WebCompiler>> m_compilers;
    QHash<QString, CachedRender> m_renders;
    bool m_keepsRenders = true;
    std::deque<QString> m_renderOrder;
    QHash<QString, QString> m_cssFiles;
    // The integrity value of each CSS file: the shared stylesheet of every page is one file.
    QHash<QString, QString> m_cssIntegrity;
    // The file of each stylesheet part as the compiler wrote it, for pages that show no icons
    // (their font rules do not depend on the page): the pages of a site share a few parts, and
    // rewriting and hashing them again for every page cost more than looking them up.
    struct CssFileLink {
        QString address;
        QString integrity;
    };
    QHash<QString, CssFileLink> m_cssFileOfPart;
    SiteFonts m_cutFonts{[this](const QString& path) { return readFontFile(path); }};
    // The integrity value of each script file, with the stamp of the file it was made from.
    QHash<QString, std::pair<FileStamp, QString>> m_scriptIntegrity;
    // The sources of the render whose compile is running; reads are stamped into it.
    Sources* m_recorder = nullptr;
};

} // namespace quorl
