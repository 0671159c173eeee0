/*
 * Turns a project folder into web pages: settings, strings, themes and fonts are read once into a
 * site object, then a request path is split into language and page, the page's source is compiled
 * to a plan, and the plan is wrapped into an HTML document with its scripts, head and CSS links.
 * Compilers are kept per language and link mode, and plans are kept with stamps of the files they
 * read, so a changed file leads to a new compile. Settings such as scripts and analytics are
 * parsed on first use and add to a shared problem list that every rendered page reports as
 * warnings. A build gains from asking for the published page names before it renders, since that
 * pass keeps the source texts and settles whether the site switches themes. Rendering changes
 * these shared caches without a lock, so renders of one site object must not overlap.
 */
#include "web_server/project_site.h"

#include "assets/asset_mime.h"
#include "async/worker_thread_start.h"
#include "base/json.h"
#include "base/line_index.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/brand_kit_theme_layers.h"
#include "project/project_manifest.h"
#include "records_schema/record_schema.h"
#include "theme_scheme/document_check.h"
#include "web_render/compile.h"
#include "web_render/compiled_page.h"
#include "web_render/negotiate_language.h"
#include "web_render/web_ambient.h"
#include "web_server/css_file_name.h"
#include "web_server/font_subset.h"
#include "web_server/site_head.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/stat.h>

#include <algorithm>

namespace quorl {

namespace {

// The page resolvePage falls back to when the asked page has no source: a project supplies it as
// 404_notfound.quorl in its pages folder.
const QLatin1String kNotFoundPage("404_notfound");
const QLatin1String kSourceSuffix(".quorl");

// A JSON object file of the project: none when missing, an error when it leads out of the project,
// passes the size limit or is not an object.
Result<std::optional<Value>> readJsonObject(const QString& root, const QString& relativePath,
                                            qint64 maxBytes)
{
    TRY_ASSIGN(path, resolveInside(root, relativePath));
    // A folder of this name counts as missing too. The path was resolved first, so one that leads
    // out of the project is an error even when nothing stands there.
    if (!QFileInfo(path).isFile())
        return std::optional<Value>();
    TRY_ASSIGN(text, readTextFile(path, maxBytes));
    TRY_ASSIGN(value, decodeJson(text));
    if (!value.isMap())
        return fail(QStringLiteral("site.format"), path + QStringLiteral(" is not a JSON object"));
    return std::optional<Value>(value);
}

// Lays `over` on `base`: where both hold a map under a key, the two are merged in turn; in other
// cases, lists included, the value of `over` replaces the whole value. {a: {x: 1, y: 2}} with {a:
// {y: 3}} gives {a: {x: 1, y: 3}}. Both arguments must be maps, since toMap() is dereferenced
// unchecked.
Value deepMerge(const Value& base, const Value& over)
{
    // Works on a copy, so a theme layer shared with other values is not changed by the merge.
    auto merged = std::make_shared<ValueMap>(*base.toMap());
    for (const auto& [key, value] : *over.toMap()) {
        const Value* present = merged->find(key);
        if (present && present->isMap() && value.isMap())
            merged->insert(key, deepMerge(*present, value));
        else
            merged->insert(key, value);
    }
    return Value(merged);
}

// Theme name to project-relative file: the manifest's light and dark files, else every
// "data/theme/*.json" file.
NamedEntries<QString> themeFiles(const QString& projectDir, const ProjectManifest& manifest)
{
    NamedEntries<QString> files;
    // One file named in the manifest is enough to turn the folder search off: a manifest with just
    // a dark file gives the single entry "dark", whatever data/theme holds.
    if (manifest.theme && (manifest.theme->light || manifest.theme->dark)) {
        if (manifest.theme->light)
            files.emplace_back(QStringLiteral("light"), *manifest.theme->light);
        if (manifest.theme->dark)
            files.emplace_back(QStringLiteral("dark"), *manifest.theme->dark);
        return files;
    }
    const QDir folder(projectDir + QStringLiteral("/data/theme"));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        // The five characters cut off are ".json", so "light.json" becomes the theme "light". The
        // test is case-sensitive: "light.JSON" is passed over.
        if (name.endsWith(QLatin1String(".json")))
            files.emplace_back(name.chopped(5), QStringLiteral("data/theme/") + name);
    }
    return files;
}

// A given name is looked up whatever the configuration's kind. Without a name the choice must be
// unambiguous: exactly one configuration of kind "website" is taken, and none or two give null,
// after which load goes by the manifest alone. The pointer found by the search points into
// `manifest`, which must outlive it.
const BuildConfiguration* configurationOf(const ProjectManifest& manifest,
                                          const std::optional<QString>& name)
{
    if (name)
        return manifest.configurationByName(*name);
    const BuildConfiguration* website = nullptr;
    for (const BuildConfiguration& configuration : manifest.configurations) {
        if (configuration.kind != u"website")
            continue;
        if (website)
            return nullptr;
        website = &configuration;
    }
    return website;
}

// A file name for a problem text: control characters shown as escapes, so the text stays one line.
QString shownFileName(const QString& name)
{
    QString shown;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown +=
                QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0');
        else
            shown += c;
    }
    return shown;
}

// Drops the folder as well as the suffix, as load makes the entry's folder the pages folder:
// "quorl/main.quorl" gives "main". Without a slash lastIndexOf gives -1, so the text is taken from
// 0, whole.
QString pageNameOf(const QString& entryPath)
{
    QString name = entryPath.mid(entryPath.lastIndexOf(u'/') + 1);
    if (name.endsWith(kSourceSuffix))
        name.chop(kSourceSuffix.size());
    return name;
}

} // namespace

// Defined where WebCompiler is a complete type, which the unique pointers in m_compilers need to
// delete their compilers.
ProjectSite::~ProjectSite() = default;

// Two grades of trouble. The load fails when the folder, project.json or the pages folder's place
// in the project is wrong, as no page could be rendered reliably. A bad locale name, page alias,
// font list or icon list is noted in m_settingsProblems or m_fileProblems instead and left out;
// renderResult then shows it as a warning on the pages. The steps build on each other: locales
// come before the default locale and the aliases, which are checked against them.
Result<std::unique_ptr<ProjectSite>>
ProjectSite::load(const QString& projectDir, const std::optional<QString>& configurationName,
                  const SiteReadLimits& limits)
{
    TRY_ASSIGN(root, resolvePath(projectDir));
    if (!QFileInfo(root).isDir())
        return fail(QStringLiteral("site.missing"), root + QStringLiteral(" is not a folder"));
    std::unique_ptr<ProjectSite> site(new ProjectSite);
    site->m_projectDir = root;
    site->m_limits = limits;

    // 1. The manifest.
    ValueMap manifestJson;
    // Without a project.json the manifest is parsed from an empty object, so a bare folder goes
    // through the same path as one with a file.
    TRY_ASSIGN(manifestValue,
               readJsonObject(root, QStringLiteral("project.json"), limits.jsonBytes));
    if (manifestValue)
        manifestJson = *manifestValue->toMap();
    TRY_ASSIGN(manifest, ProjectManifest::fromJson(manifestJson));

    // 2-3. Themes and their layers.
    for (auto& [name, layers] :
         brandKitThemeLayers(themeFiles(root, manifest), manifest.brandKit.has_value()))
        site->m_themeLayers.emplace_back(name, layers);

    // 4. Locale files: "<anything>_<code>.arb" or "<code>.json" in data/strings.
    const QDir strings(root + QStringLiteral("/data/strings"));
    // Files come in name order and a later one replaces an earlier one of the same code: with
    // "app_de.arb" and "de.json" both present, "de.json" is the file used for "de".
    for (const QString& file : strings.entryList(QDir::Files, QDir::Name)) {
        const qsizetype dot = file.lastIndexOf(u'.');
        // Passes over names without an extension and names that are nothing but one, such as
        // ".arb".
        if (dot <= 0)
            continue;
        const QStringView extension = QStringView(file).mid(dot + 1);
        if (extension != u"arb" && extension != u"json")
            continue;
        const QString stem = file.left(dot);
        // Takes what follows the last underscore: "app_pt-BR.arb" gives "pt-BR", and "en.json",
        // having no underscore, gives "en". Region codes must therefore use a hyphen:
        // "app_zh_TW.arb" would be read as "TW".
        const QString code = stem.mid(stem.lastIndexOf(u'_') + 1);
        if (code.isEmpty())
            continue;
        if (!isLocaleCode(code)) {
            site->m_fileProblems.emplace_back(
                QStringLiteral("data/strings/") + shownFileName(file),
                QStringLiteral("the name gives no locale code (a BCP 47 tag of letters, digits "
                               "and \"-\", subtags of at most 8) — the file is skipped"));
            continue;
        }
        site->m_localeFiles.insert(code, file);
    }
    // Sorted so that the first locale, which serves as default when the settings name none, does
    // not depend on the order of the container's keys.
    site->m_locales = site->m_localeFiles.keys();
    std::sort(site->m_locales.begin(), site->m_locales.end());

    // 5-7. Configuration, default locale, entry.
    const BuildConfiguration* configuration = configurationOf(manifest, configurationName);
    // The first source that has a locales section decides and the later ones are not asked: the
    // configuration, then the manifest, then the first locale file.
    if (configuration && configuration->locales)
        site->m_defaultLocale = configuration->locales->defaultLocale;
    else if (manifest.locales)
        site->m_defaultLocale = manifest.locales->defaultLocale;
    else if (!site->m_locales.isEmpty())
        site->m_defaultLocale = site->m_locales.front();
    // Only the form is tested here. A well-formed code with no strings file stays the default;
    // readLocale then gives no strings for it.
    if (site->m_defaultLocale && !isLocaleCode(*site->m_defaultLocale)) {
        site->m_settingsProblems.append(QStringLiteral("default locale \"") +
                                        shownFileName(*site->m_defaultLocale) +
                                        QStringLiteral("\" is not a BCP 47 tag — it is not used"));
        site->m_defaultLocale = site->m_locales.isEmpty()
                                    ? std::nullopt
                                    : std::optional<QString>(site->m_locales.front());
    }
    const QString entry = configuration && configuration->entry ? *configuration->entry
                          : manifest.entry                      ? *manifest.entry
                                           : QStringLiteral("quorl/main.quorl");

    // 8. Aliases that would hide a locale or a page are refused.
    if (configuration) {
        // resolvePage tries aliases before files, so an alias named like an existing page would
        // take over its requests. A refused alias costs only itself: the others are kept, and the
        // refusal becomes a settings problem.
        for (const auto& [address, page] : configuration->pages) {
            if (site->m_locales.contains(address)) {
                site->m_settingsProblems.append(QStringLiteral("page address \"") + address +
                                                QStringLiteral("\" is a locale code — it would "
                                                               "hide that language"));
            } else if (QFileInfo(root + QStringLiteral("/quorl/") + address + kSourceSuffix)
                           .isFile()) {
                site->m_settingsProblems.append(QStringLiteral("page address \"") + address +
                                                QStringLiteral("\" is already a page — it would "
                                                               "hide that page"));
            } else {
                site->m_aliases.emplace_back(address, page);
            }
        }
        site->m_settings = configuration->settings;
        site->m_origin = configuration->siteOrigin();
        site->m_displayName = configuration->displayName();
    }

    site->m_projectTitle = manifest.title;

    // 9. Pages folder and entry page; the folder must stay inside the project.
    const qsizetype slash = entry.lastIndexOf(u'/');
    // An entry without a folder is looked for in "quorl". "site/pages/home.quorl" makes
    // "site/pages" the pages folder and, below, "home" the entry page.
    const QString folder = slash < 0 ? QStringLiteral("quorl") : entry.left(slash);
    TRY_ASSIGN(pagesDir, resolveInside(root, folder));
    site->m_pagesDir = pagesDir;
    // Both folders are resolved once here; every file of theirs is still checked against them.
    // A pages folder that does not exist yet is resolved again for each page asked for.
    TRY_ASSIGN(projectFolder, resolveFolder(root));
    site->m_projectFolder = std::move(projectFolder);
    if (Result<ResolvedFolder> pagesFolder = resolveFolder(pagesDir))
        site->m_pagesFolder = std::move(*pagesFolder);
    site->m_entryPage = pageNameOf(entry);

    // 10. Fonts: family to font file; anything unreadable gives none.
    const auto optionalJson = [&](const QString& relativePath) -> std::optional<Value> {
        // Turns an error into a file problem, so a broken font or icon list costs the site that
        // list and not the whole load. A missing file gives none without a problem, as both lists
        // are optional.
        Result<std::optional<Value>> object = readJsonObject(root, relativePath, limits.jsonBytes);
        if (!object) {
            site->m_fileProblems.emplace_back(
                relativePath, object.error().message + QStringLiteral(" — the file is not used"));
            return std::nullopt;
        }
        return *object;
    };
    if (const std::optional<Value> fonts = optionalJson(QStringLiteral("data/fonts/fonts.json"))) {
        for (const auto& [family, file] : *fonts->toMap()) {
            if (file.isString() && !file.toString().trimmed().isEmpty())
                site->m_fonts.emplace_back(valueToText(family), file.toString());
        }
    }

    // 11. Icon fonts of the project; a missing or broken file gives none.
    if (const std::optional<Value> icons = optionalJson(QStringLiteral("data/icons/icons.json"))) {
        for (const auto& [key, entry] : *icons->toMap()) {
            if (std::optional<IconWebSet> set = IconWebNames::customSet(valueToText(key), entry))
                site->m_iconSets.push_back(std::move(*set));
        }
    }
    return site;
}

// ---- Requests

SiteRequest ProjectSite::resolveRequest(const QString& path,
                                        const std::optional<QString>& language) const
{
    // The first path part is a language when the project has strings for it. With locales "de" and
    // "en", "de/docs/intro" gives "de" and "docs/intro", while "de" and "de/" both give the entry
    // page. Of the two flags returned, the first says the locale was negotiated from the visitor's
    // languages, the second that it stood in the path.
    const qsizetype slash = path.indexOf(u'/');
    const QString first = slash < 0 ? path : path.left(slash);
    if (m_locales.contains(first)) {
        const QString page = slash < 0 ? QString() : path.mid(slash + 1);
        return {first, false, page.isEmpty() ? m_entryPage : page, true};
    }
    const QString page = path.isEmpty() ? m_entryPage : path;
    // With fewer than two locales there is nothing to choose, so the language is not looked at and
    // the flag for a negotiated locale stays false.
    if (m_locales.size() < 2)
        return {m_defaultLocale, false, page, false};
    std::optional<QString> locale = negotiateLanguage(language, m_locales, m_defaultLocale);
    return {locale ? locale : m_defaultLocale, true, page, false};
}

// Gives the source file to render: the page's own, else the not-found page's, else none. A result
// therefore does not prove that the asked page exists.
std::optional<QString> ProjectSite::resolvePage(const QString& page) const
{
    QString name = page;
    if (name.endsWith(kSourceSuffix))
        name.chop(kSourceSuffix.size());
    // An alias is followed one step: with "a" standing for "b" and "b" for "c", asking for "a"
    // gives page "b". That also keeps two aliases naming each other from looping.
    for (const auto& [address, target] : m_aliases) {
        if (address == name) {
            name = target;
            break;
        }
    }
    if (name.isEmpty())
        name = m_entryPage;
    // Tested after the alias is applied, so an alias's target is covered too. The test is plain
    // text: a name like "a..b" is refused as well, and no not-found page is given for it.
    if (name.contains(QLatin1String("..")))
        return std::nullopt;
    // The page itself, else the site's own not-found page.
    const QStringList candidates = {name + kSourceSuffix, kNotFoundPage + kSourceSuffix};
    // A build finds its page sources through the folders it keeps open, where no link stands
    // on the way: then the resolved path is the pages folder's with the name as given.
    if (const std::optional<QString> pagesInProject = pagesFolderInProject()) {
        // The page comes before the not-found page in the list, so the order of candidates is the
        // order of preference. The texts publishedPageNames kept are asked first, which spares a
        // look into the folders.
        for (const QString& candidate : candidates) {
            const QString file = m_pagesFolder->resolved + u'/' + candidate;
            if ((m_listedSources && m_listedSources->contains(file)) ||
                m_projectFolders->holdsPlainFile(*pagesInProject + candidate))
                return file;
        }
    }
    for (const QString& candidate : candidates) {
        const Result<QString> path = insidePages(candidate);
        // A page may be given only in memory (an override without a file: a virtual page).
        if (path && (QFileInfo(*path).isFile() || m_overrides.contains(comparablePath(*path))))
            return *path;
    }
    return std::nullopt;
}

// The way back from resolvePage's alias step, for addresses shown to visitors: with "about"
// standing for "company/profile", the page "company/profile" gives "about". A page without an
// alias is its own address.
QString ProjectSite::addressOf(const QString& page) const
{
    for (const auto& [address, target] : m_aliases) {
        if (target == page)
            return address;
    }
    return page;
}

// Names are relative to the pages folder and lose the suffix: "docs/intro.quorl" gives
// "docs/intro". The iterator promises no order, hence the sort. Folders that are links are not
// entered, and the not-found page is listed like any other.
QStringList ProjectSite::pageNames() const
{
    QStringList names;
    QDirIterator files(m_pagesDir, {QStringLiteral("*.quorl")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = QDir(m_pagesDir).relativeFilePath(files.next());
        names.append(relative.chopped(kSourceSuffix.size()));
    }
    names.sort();
    return names;
}

namespace {

// Whether a source shows nothing of its own: every top-level line defines a macro (`@Name`),
// imports, is a comment or is blank; the indented lines belong to those definitions.
bool holdsOnlyMacros(const QString& text)
{
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        // The emptiness test must come first: it ensures that `line` has a character for front()
        // to read.
        if (trimmed.isEmpty() || line.front().isSpace())
            continue;
        // The capital letter makes the difference: "@Card" starts a definition, while "@card" at
        // the start of a line counts as content and makes the source a page.
        const bool definesMacro = trimmed.size() > 1 && trimmed[0] == u'@' && trimmed[1].isUpper();
        if (definesMacro || trimmed.startsWith(u"//") || trimmed.startsWith(u"import ") ||
            trimmed == u"import")
            continue;
        return false;
    }
    return true;
}

} // namespace

// Lists the pages that show something, and on the way prepares later renders: it fills
// m_listedSources, from which readSource and resolvePage answer without touching the disk, and
// sets m_switchesTheme, so that switchesTheme() need not read the sources again. Worker threads
// only gather facts; the members are changed afterwards, on the calling thread.
QStringList ProjectSite::publishedPageNames()
{
    const QStringList pages = pageNames();
    struct SourceFacts {
        bool published = true;
        bool switchesTheme = false;
        // A build keeps the text of a source it reached without a link, for the page's render.
        std::optional<QString> plainFile;
        QString text;
    };
    // The sources are read on every core, once for both answers: a large site has thousands.
    const QList<SourceFacts> facts = [this, &pages] {
        // The lambda is called at once so that `starting` lives exactly as long as the parallel
        // read.
        const WorkerThreadStart starting;
        // The results keep the order of `pages`, on which the loop below relies when it pairs
        // facts.at(i) with pages.at(i).
        return QtConcurrent::blockingMapped(pages, [this](const QString& page) {
            const std::optional<QString> plainFile = plainPageFile(page);
            const Result<QString> text = plainFile ? readSource(*plainFile) : readPageSource(page);
            // A source that cannot be read is still a page: its build reports why.
            if (!text)
                return SourceFacts{};
            SourceFacts facts{!holdsOnlyMacros(*text), sourceSwitchesTheme(*text), plainFile, {}};
            if (plainFile)
                facts.text = *text;
            return facts;
        });
    }();
    QStringList names;
    bool switches = false;
    auto listed = std::make_shared<QHash<QString, QString>>();
    // A source of macros alone is left out of the names but still counts for the theme answer, and
    // its text is still kept when it was reached without a link.
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (facts.at(i).published)
            names.append(pages.at(i));
        switches = switches || facts.at(i).switchesTheme;
        if (facts.at(i).plainFile)
            listed->insert(*facts.at(i).plainFile, facts.at(i).text);
    }
    // The map is put in place whole, after it is complete. An empty one is dropped, so an earlier
    // list is not lost to it.
    if (!listed->isEmpty())
        m_listedSources = std::move(listed);
    // An answer found earlier stands, so pages rendered before and after this call agree.
    if (!m_switchesTheme)
        m_switchesTheme = switches;
    return names;
}

// ---- Rendering

Result<SiteRenderResult> ProjectSite::renderResult(const QString& page,
                                                   std::optional<QString> locale)
{
    // An unknown locale is not an error: the page is rendered in the default one.
    if (!locale || !m_locales.contains(*locale))
        locale = m_defaultLocale;
    // "p" makes compilerFor build a compiler with localePrefixed set, "b" one without. With "de"
    // and "en" and default "en", a German page gets "p" and an English one "b"; a site with one
    // locale uses "b" throughout.
    const QString mode = locale && m_locales.size() >= 2 && locale != m_defaultLocale
                             ? QStringLiteral("p")
                             : QStringLiteral("b");
    // Neither the page nor a not-found page exists: the result is empty but successful, so a
    // caller must tell this case from an error by its content.
    const std::optional<QString> pageFile = resolvePage(page);
    if (!pageFile)
        return SiteRenderResult();
    const QString pageKey = page.isEmpty() ? m_entryPage : page;
    // For example "de:p:docs/intro". Without a locale the first part is empty, as in ":b:main".
    const QString renderKey = locale.value_or(QString()) + u':' + mode + u':' + pageKey;

    std::optional<RenderPlan> unkept;
    const auto cached = m_renders.constFind(renderKey);
    bool fresh = cached != m_renders.constEnd();
    if (fresh) {
        // One differing stamp is enough. A file that was missing during the render has the empty
        // stamp, so its later appearance makes the plan stale just as a change or a deletion does.
        for (const auto& [path, stamp] : cached->sources) {
            if (stampOf(path) != stamp) {
                fresh = false;
                break;
            }
        }
    }
    if (!fresh) {
        // A compiler reads theme and strings once, when compilerFor builds it. The erase must come
        // before makePlan, which would otherwise be handed the old compiler.
        if (cached != m_renders.constEnd()) {
            // Theme and strings may have changed with the page: build the compilers anew.
            m_compilers.erase(locale.value_or(QString()) + QStringLiteral(":p"));
            m_compilers.erase(locale.value_or(QString()) + QStringLiteral(":b"));
        }
        Sources sources;
        // When this fails the error is returned and the old entry stays in the cache. Its stamps
        // still do not match, so the next request compiles again.
        TRY_ASSIGN(plan, makePlan(*pageFile, locale, mode, sources));
        if (m_keepsRenders)
            storeRender(renderKey, {std::move(plan), std::move(sources)});
        else
            unkept = std::move(plan);
    }
    // Refers into m_renders or to the local plan, so nothing may be added to or removed from
    // m_renders until the document is written. The entry just stored is not the one evicted, given
    // a limit of at least 1: a new key goes to the back of the queue, and a known one does not
    // lengthen it.
    const RenderPlan& plan = unkept ? *unkept : m_renders.constFind(renderKey)->plan;

    // A copy, with the site's scripts ahead of the page's. The integrity values are added to the
    // copy and not to the kept plan, so a later render of the same plan picks up a changed script
    // file.
    std::vector<AuthorScript> scripts = siteScripts();
    scripts.insert(scripts.end(), plan.authorScripts.begin(), plan.authorScripts.end());
    for (AuthorScript& script : scripts)
        withIntegrity(script);
    SiteRenderResult result;
    result.warnings = plan.warnings;
    // The lazily parsed settings have noted their problems by now: building the compiler read the
    // analytics, captcha, scripts and header origins. Moving this loop ahead of the compile would
    // lose those warnings on the first page.
    for (const QString& problem : m_settingsProblems)
        result.warnings.emplace_back(QStringLiteral("web_unsupported_value"), problem,
                                     QStringLiteral("project.json"));
    for (const auto& [file, problem] : m_fileProblems)
        result.warnings.emplace_back(QStringLiteral("web_unsupported_value"), problem, file);
    result.authorAssetsIncluded = siteAnalytics().has_value() || !scripts.empty() ||
                                  plan.html.contains(QLatin1String("data-quorl-html"));
    // `scripts` is moved away here, so the test for an empty list above has to come first.
    result.html = documentOf(plan, pageKey, locale, std::move(scripts));
    return result;
}

// Compiles one page: reads its source, parses it with its imports, gets the compiler for locale
// and mode, and gives each warning a file and line. `sources` collects the files read on the way,
// from this function's own stamps and, during the compile, through m_recorder.
Result<RenderPlan> ProjectSite::makePlan(const QString& pageFile,
                                         const std::optional<QString>& locale, const QString& mode,
                                         Sources& sources)
{
    // The files a render read, stamped to tell later whether a kept render is still fresh; a
    // build that keeps no render needs no stamps.
    const auto stamp = [&](const QString& path) {
        if (m_keepsRenders)
            sources[path] = stampOf(path);
    };
    // The stamp is taken before the file is read. If the file is written in between, the kept plan
    // looks stale and is compiled again; the other order could hide the change.
    stamp(pageFile);
    // Stamped here because a compiler already in the cache does not read the strings file again,
    // and the plan would not otherwise know that it depends on it.
    if (const std::optional<QString> strings = localePath(locale))
        stamp(*strings);
    TRY_ASSIGN(text, readSource(pageFile));
    // The documents of the page by the source path its elements carry, for warning places.
    QHash<QString, SourceText> documents;
    const QString sourcePath = QDir(m_pagesDir).relativeFilePath(pageFile);
    documents.insert(sourcePath, {QDir(m_projectDir).relativeFilePath(pageFile), text});

    // Imports come from the pages folder, then the folder above it.
    const QString pagesParent = QFileInfo(m_pagesDir).path();
    auto loadImport = [&](const QString& name) -> Result<std::optional<QString>> {
        // Such a name counts as an import that was not found, the same answer as for a file that
        // exists in neither folder.
        if (name.contains(QLatin1String("..")))
            return std::optional<QString>();
        const QString file = name.endsWith(kSourceSuffix) ? name : name + kSourceSuffix;
        // The first folder with the file wins, so an import in the pages folder hides one of the
        // same name above it. If the file found cannot be read, that is an error and the next
        // folder is not tried.
        for (const QString& folder : {m_pagesDir, pagesParent}) {
            const Result<QString> path = resolveInside(m_projectFolder, folder + u'/' + file);
            if (!path || !QFileInfo(*path).isFile())
                continue;
            stamp(*path);
            TRY_ASSIGN(imported, readSource(*path));
            const SourceText document{QDir(m_projectDir).relativeFilePath(*path), imported};
            // Entered under the name as written and under the name with its suffix, so a warning
            // finds the document whichever of the two its elements carry.
            documents.insert(name, document);
            documents.insert(file, document);
            return std::optional<QString>(imported);
        }
        return std::optional<QString>();
    };
    TRY_ASSIGN(root, QuorlElementParser::fromStringWithImports(text, sourcePath, loadImport));
    TRY_ASSIGN(compiler, compilerFor(locale, mode));
    // While this points at `sources`, the compiler's callbacks record the files they read, by way
    // of noteRead. It has to be reset right after the compile, because `sources` belongs to the
    // caller and would be left dangling.
    m_recorder = m_keepsRenders ? &sources : nullptr;
    // One compiler serves many pages, and its stampPath callback looks in this table when called,
    // so the table is refilled with the documents of the current page before the compile.
    m_stampFiles.clear();
    for (auto document = documents.constBegin(); document != documents.constEnd(); ++document)
        m_stampFiles.insert(document.key(), document->file);
    Result<RenderPlan> plan = compiler->compilePlanRoot(root);
    m_recorder = nullptr;
    if (plan)
        locateWarnings(plan->warnings, documents, documents.value(sourcePath).file);
    return plan;
}

// Replaces the whole set; an empty map ends the overriding. The keys go through comparablePath, as
// the lookups in readSource and resolvePage do, so the caller's way of writing a path does not
// matter. While overrides exist, the shortcuts through the kept texts and open folders are off,
// since pagesFolderInProject and readSource test for them.
void ProjectSite::setOverrides(std::map<QString, QString> overrides)
{
    m_overrides.clear();
    for (auto& [path, text] : overrides)
        m_overrides.insert(comparablePath(path), std::move(text));
    // A plan's freshness is judged by its files' stamps, which an override does not change.
    m_renders.clear();
    m_renderOrder.clear();
}

// Gives one spelling per file, for use as a key. With "/srv/site" a link to "/data/site", the path
// "/srv/site/new.quorl" becomes "/data/site/new.quorl", whether or not the file exists yet. When
// the folder does not exist either, the path is just tidied as text.
QString ProjectSite::comparablePath(const QString& absolutePath)
{
    const QFileInfo info(absolutePath);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A file that is not on disk (a page given only in memory): its folder's real path, so that
    // it compares equal however the folder was named.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(absolutePath) : folder + u'/' + info.fileName();
}

// Asks the places in a fixed order: the overrides, the texts publishedPageNames kept, the project
// folders held open, then the plain path. The overrides come first because an unsaved text must
// win over the file on disk. The middle two are for builds alone, where sources are taken not to
// change; with kept renders the file is read anew.
Result<QString> ProjectSite::readSource(const QString& absolutePath) const
{
    // The check spares the usual case, a site without overrides, the file system lookups of
    // comparablePath.
    if (!m_overrides.isEmpty()) {
        const auto text = m_overrides.constFind(comparablePath(absolutePath));
        if (text != m_overrides.constEnd()) {
            if (text->size() > m_limits.markupBytes)
                return fail(QStringLiteral("fs.too_large"),
                            absolutePath + QStringLiteral(" is larger than the limit of ") +
                                QString::number(m_limits.markupBytes) + QStringLiteral(" bytes"));
            return *text;
        }
    }
    // A build reads its sources through the folders it keeps open, and a page source its page
    // list read once.
    if (m_listedSources && !m_keepsRenders && m_overrides.isEmpty()) {
        if (const auto listed = m_listedSources->constFind(absolutePath);
            listed != m_listedSources->constEnd())
            return *listed;
    }
    // The slash at the end matters: without it "/data/site2/a.quorl" would pass as lying in
    // "/data/site". Cut by this prefix, "/data/site/quorl/a.quorl" becomes "quorl/a.quorl",
    // relative to the open folder.
    const QString projectPrefix = m_projectFolder.resolved + u'/';
    if (m_projectFolders && !m_keepsRenders && absolutePath.startsWith(projectPrefix)) {
        TRY_ASSIGN(bytes, readFileBytesInside(*m_projectFolders,
                                              absolutePath.sliced(projectPrefix.size()),
                                              m_limits.markupBytes));
        std::optional<QString> text = decodeUtf8Strict(bytes);
        if (!text)
            return fail(QStringLiteral("fs.encoding"),
                        absolutePath + QStringLiteral(" is not valid UTF-8 text"));
        return std::move(*text);
    }
    return readTextFile(absolutePath, m_limits.markupBytes);
}

// Tells whether a build may use the open folders for page sources, and gives the pages folder
// relative to the project, such as "quorl/", with the slash so that a file name can be appended.
// None when renders are kept, overrides exist, or the pages folder is unresolved or not below the
// project's real path. A result guarantees that m_projectFolders and m_pagesFolder are set, which
// callers rely on.
std::optional<QString> ProjectSite::pagesFolderInProject() const
{
    if (!m_projectFolders || m_keepsRenders || !m_overrides.isEmpty() || !m_pagesFolder)
        return std::nullopt;
    const QString projectPrefix = m_projectFolder.resolved + u'/';
    if (!m_pagesFolder->resolved.startsWith(projectPrefix))
        return std::nullopt;
    return m_pagesFolder->resolved.sliced(projectPrefix.size()) + u'/';
}

// Writes places such as "quorl/main.quorl:12"; lineOf counts from 0, hence the 1 added. A warning
// from an unknown source or without an offset gets the page's file and no line. A document's line
// index is built at its first warning and reused for the rest.
void ProjectSite::locateWarnings(std::vector<CompileWarning>& warnings,
                                 const QHash<QString, SourceText>& documents,
                                 const QString& pageFile)
{
    QHash<QString, LineIndex> lines;
    for (CompileWarning& warning : warnings) {
        const auto document = documents.constFind(warning.sourcePath);
        if (document == documents.constEnd() || warning.sourceOffset < 0) {
            warning.location = pageFile;
            continue;
        }
        auto index = lines.find(warning.sourcePath);
        if (index == lines.end())
            index = lines.insert(warning.sourcePath, LineIndex(document->text));
        warning.location =
            document->file + u':' + QString::number(index->lineOf(warning.sourceOffset) + 1);
    }
}

// Keeps m_renders and m_renderOrder holding the same keys. A key stored again keeps its old place
// in the queue, so entries leave in the order they first came, not by how recently they were used.
void ProjectSite::storeRender(const QString& key, CachedRender render)
{
    if (!m_renders.contains(key))
        m_renderOrder.push_back(key);
    m_renders.insert(key, std::move(render));
    while (m_renderOrder.size() > kMaxCachedRenders) {
        m_renders.remove(m_renderOrder.front());
        m_renderOrder.pop_front();
    }
}

// The configuration's display name goes before the manifest's title. A name of nothing but spaces
// counts as not given.
std::optional<QString> ProjectSite::siteTitle() const
{
    for (const std::optional<QString>* name : {&m_displayName, &m_projectTitle}) {
        if (*name && !(*name)->trimmed().isEmpty())
            return (*name)->trimmed();
    }
    return std::nullopt;
}

// Goes from the most to the least specific: the page's title, its heading, the site's title, then
// the last part of the page's name, "intro" for "docs/intro". A document therefore gets a title
// even when the author wrote none.
QString ProjectSite::titleOf(const RenderPlan& plan, const QString& pageKey) const
{
    if (plan.title)
        return *plan.title;
    if (plan.heading)
        return *plan.heading;
    if (const std::optional<QString> site = siteTitle())
        return *site;
    // The page's own name, not the path of its file.
    return pageKey.section(u'/', -1);
}

QString ProjectSite::headOf(const RenderPlan& plan, const QString& pageKey,
                            const std::optional<QString>& locale)
{
    SiteHeadInputs inputs;
    inputs.origin = m_origin;
    inputs.locales = m_locales;
    inputs.defaultLocale = m_defaultLocale;
    inputs.entryPage = m_entryPage;
    inputs.displayName = m_displayName;
    inputs.iconFiles = iconFiles();
    // A file that leads out of the project and one that cannot be read both give none, so a faulty
    // icon does not stop the page.
    inputs.readIcon = [this](const QString& name) -> std::optional<QByteArray> {
        const std::optional<QString> path =
            insideProject(QLatin1String(kFaviconFolder) + u'/' + name);
        if (!path)
            return std::nullopt;
        const Result<QByteArray> bytes = readFileBytes(*path);
        return bytes ? std::optional<QByteArray>(*bytes) : std::nullopt;
    };
    // The head gets the page's public address, with the alias applied, and not the name of its
    // source.
    return siteHead(inputs, addressOf(pageKey), locale, titleOf(plan, pageKey), plan.description);
}

// The folder is listed once in the life of the site object; icons added later are not seen. The
// empty list is put in place first, so a missing folder is not looked for again either.
const QStringList& ProjectSite::iconFiles()
{
    if (m_iconFiles)
        return *m_iconFiles;
    m_iconFiles.emplace();
    const QDir folder(m_projectDir + u'/' + QLatin1String(kFaviconFolder));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        const QString extension = quorlAssetExtension(name);
        if (isQuorlRenderableImage(name) || extension == u".ico" || extension == u".avif")
            m_iconFiles->append(name);
    }
    return *m_iconFiles;
}

// Puts the page's plan into a full document. With m_inlineCss no CSS files are made. Otherwise the
// base and the page part of the CSS each become a file under /_css/, with font rules pointing at
// cut fonts, and the document links to them with their integrity values. The files stay in
// m_cssFiles under their names.
QString ProjectSite::documentOf(const RenderPlan& plan, const QString& pageKey,
                                const std::optional<QString>& locale,
                                std::vector<AuthorScript> scripts)
{
    const CompiledPage page = plan.toPage();
    CompiledPage::DocumentOptions options;
    options.analytics = siteAnalytics();
    options.scripts = std::move(scripts);
    options.switchesTheme = switchesTheme();
    options.fallbackTitle = titleOf(plan, pageKey);
    options.head = headOf(plan, pageKey, locale);
    if (!m_inlineCss) {
        listFontsToCut();
        QStringList links;
        for (const QString* written : {&page.baseCss, &page.pageCss}) {
            // A page without icons gets the same file from the same written CSS, so the result can
            // be kept under that text and the font rewriting and hashing skipped next time. With
            // icons the outcome depends on the page's icon names too, and a kept address could
            // point at a font lacking some of them.
            const bool sharedPart = page.iconNames.isEmpty();
            if (const auto known = m_cssFileOfPart.constFind(*written);
                sharedPart && known != m_cssFileOfPart.constEnd()) {
                links.append(known->address);
                options.linkIntegrity.insert(known->address, known->integrity);
                continue;
            }
            // Font rules point at the cut files: text fonts by chunk, icon fonts to this page's
            // icons.
            const QString part = m_cutFonts.withCutIconFonts(m_cutFonts.withCutTextFonts(*written),
                                                             page.iconNames, m_iconSets);
            if (part.isEmpty())
                continue;
            // The name is made from the finished text, after the font rules are rewritten, so
            // pages with equal CSS share a file.
            const QString name = cssFileName(part);
            auto integrity = m_cssIntegrity.constFind(name);
            // The integrity is also made anew when the text kept under this name is a different
            // one. The two must stay in step: a browser refuses a stylesheet whose integrity does
            // not match.
            if (integrity == m_cssIntegrity.constEnd() || m_cssFiles.value(name) != part) {
                m_cssFiles.insert(name, part);
                integrity = m_cssIntegrity.insert(name, subresourceIntegrity(part.toUtf8()));
            }
            const QString address = QStringLiteral("/_css/") + name + QStringLiteral(".css");
            links.append(address);
            options.linkIntegrity.insert(address, *integrity);
            if (sharedPart)
                m_cssFileOfPart.insert(*written, {address, *integrity});
        }
        options.cssLinks = links;
        options.preloadFonts = m_cutFonts.preloadWithChunks(page.preloadFonts);
    }
    return page.toDocument(options);
}

// Does nothing when the CSS is inline, as those pages use the font files whole. The faces' paths
// have no leading slash, but the cutter is given addresses, so one is added.
void ProjectSite::cutCommonFontChunks()
{
    if (m_inlineCss)
        return;
    QStringList addresses;
    for (const QuorlWebFontFace& face : productTextFontFaces())
        addresses.append(u'/' + face.path);
    m_cutFonts.cutLatinChunks(addresses);
}

std::vector<std::pair<QString, QString>> ProjectSite::fontsToCut() const
{
    std::vector<std::pair<QString, QString>> fonts = m_fonts;
    for (const QuorlWebFontFace& face : productTextFontFaces())
        fonts.emplace_back(face.family, face.path);
    return fonts;
}

namespace {

// The product's own icon fonts, which the app draws its icons with, by the path of the built-in
// icon set they stand in for.
std::optional<QString> productIconFont(const QString& path)
{
    for (const IconWebSet& set : IconWebNames::builtInSets()) {
        // mid(1) drops the leading character of the set's path, so that it compares with `path`,
        // which is relative to the project. A path that belongs to no built-in set gives none.
        if (set.path.mid(1) != path)
            continue;
        if (set.key == u"material")
            return QStringLiteral(QUORL_PRODUCT_MATERIAL_ICONS);
        if (set.key == u"cupertino")
            return QStringLiteral(QUORL_PRODUCT_CUPERTINO_ICONS);
    }
    return std::nullopt;
}

} // namespace

// Looks in three places: the product's text font, the project, and last the product's icon font. A
// project that ships its own file for a built-in icon set thus has it used in place of the
// product's.
std::optional<QByteArray> ProjectSite::readFontFile(const QString& path) const
{
    // The product's own text font comes from this machine's fonts, never from the project.
    std::optional<QString> file = productFontFile(path);
    if (!file) {
        file = insideProject(path);
        // A built-in icon set the project has no font file for is cut from the product's own.
        if (!file || !QFileInfo(*file).isFile())
            file = productIconFont(path);
    }
    if (!file)
        return std::nullopt;
    // The limit is 32 << 20, or 33,554,432 bytes. A larger font gives none here, just like an
    // unreadable one.
    Result<QByteArray> bytes = readFileBytes(*file, kMaxCutFontBytes);
    return bytes ? std::optional<QByteArray>(std::move(*bytes)) : std::nullopt;
}

// Gives the compiler for a locale and mode, built at first need and kept under a key such as
// "de:p". A failed build stores nothing, so the next call tries again. m_compilers owns the
// compiler: the pointer holds until renderResult erases that key for a stale plan.
Result<WebCompiler*> ProjectSite::compilerFor(const std::optional<QString>& locale,
                                              const QString& mode)
{
    const QString key = locale.value_or(QString()) + u':' + mode;
    if (const auto found = m_compilers.find(key); found != m_compilers.end())
        return found->second.get();
    QuorlWebAmbientInputs inputs;
    TRY_ASSIGN(strings, readLocale(locale));
    inputs.strings = strings;
    // Both themes add to the same problem list, so the page's warnings can cover a fault in the
    // dark theme as well as in the light one.
    TRY_ASSIGN(light, themeFor(QStringLiteral("light"), inputs.themeProblems));
    TRY_ASSIGN(dark, themeFor(QStringLiteral("dark"), inputs.themeProblems));
    inputs.light = light;
    inputs.dark = dark;
    inputs.locale = locale;
    inputs.defaultLocale = m_defaultLocale;
    inputs.fonts = m_fonts;
    // Pages carry the product's text font: written with CSS files, cut like the project's fonts;
    // inline (the preview), from its whole files, which the preview server serves.
    inputs.defaultFontFaces = productTextFontFaces();
    inputs.iconSets = m_iconSets;
    inputs.localePrefixed = mode == u"p";
    inputs.locales = m_locales;
    for (const auto& [address, page] : m_aliases)
        inputs.aliasOfPage.insert(page, address);
    TRY_ASSIGN(ambient, QuorlWebAmbient::build(inputs));

    WebCompilerOptions options;
    options.ambient = ambient;
    // The callbacks hold a bare `this`, which works because the site owns its compilers. They look
    // at m_recorder and m_stampFiles when called, not when made, so one compiler can serve page
    // after page.
    options.readAssetHead = [this](const QString& path) { return readAssetHead(path); };
    options.readAssetText = [this](const QString& path) { return readAssetText(path); };
    options.onAssetUrl = [](const QString&) {};
    options.onAssetProbe = [](const QString&) {};
    options.highlighter = makeWebCodeHighlighter(m_spanSplitter);
    options.dataLoader = [this](const QString& path) { return readDataText(path); };
    options.headerOrigins = requestHeaderOrigins();
    options.siteTitle = siteTitle();
    options.captcha = siteCaptcha();
    options.stampSources = m_stampSources;
    // A source path the current page's table does not know is passed through unchanged.
    options.stampPath = [this](const QString& sourcePath) {
        const auto file = m_stampFiles.constFind(sourcePath);
        return file == m_stampFiles.constEnd() ? sourcePath : *file;
    };
    // A project without a records schema, or with one that cannot be read, leaves the option
    // unset.
    if (const std::optional<QString> schema =
            readAssetText(QStringLiteral("data/records/schema.quorl")))
        options.recordSchema = QuorlRecordSchema::parse(*schema);
    // Pages written with CSS files are the built site's and the server's; the preview writes its
    // CSS inline and adds its own scripts.
    options.trimBaseRules = !m_inlineCss && !siteAnalytics() && siteScripts().empty();
    // Looks at the site's settings alone: the scripts a page brings are known only once it is
    // compiled, which is after this.
    options.consentExpected =
        siteAnalytics().has_value() ||
        std::any_of(siteScripts().begin(), siteScripts().end(),
                    [](const AuthorScript& script) { return script.requiresConsent.has_value(); });
    WebCompiler* compiler =
        m_compilers.emplace(key, std::make_unique<WebCompiler>(std::move(options)))
            .first->second.get();
    return compiler;
}

// ---- Inputs

Result<QString> ProjectSite::insidePages(const QString& relativePath) const
{
    return m_pagesFolder ? resolveInside(*m_pagesFolder, relativePath)
                         : resolveInside(m_pagesDir, relativePath);
}

// Turns a path that leads out of the project into none, so callers treat it like a missing file
// and give no error. It says nothing about whether the file exists; callers test that themselves.
std::optional<QString> ProjectSite::insideProject(const QString& relativePath) const
{
    if (relativePath.contains(QLatin1String("..")))
        return std::nullopt;
    const Result<QString> path = resolveInside(m_projectFolder, relativePath);
    return path ? std::optional<QString>(*path) : std::nullopt;
}

// Size and time of last change in nanoseconds: 5 s and 7 ns give 5000000007. The size helps where
// two writes share one time. A file that cannot be examined gives the empty stamp, which is a
// value to compare like any other. Links are followed, so the stamp is that of the target.
ProjectSite::FileStamp ProjectSite::stampOf(const QString& absolutePath)
{
    struct stat status {};
    if (::stat(QFile::encodeName(absolutePath).constData(), &status) != 0)
        return {};
    return {static_cast<qint64>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Works only while makePlan compiles with renders kept; at other times there is no recorder and
// the call does nothing.
void ProjectSite::noteRead(const QString& absolutePath)
{
    if (m_recorder)
        (*m_recorder)[absolutePath] = stampOf(absolutePath);
}

std::optional<QByteArray> ProjectSite::readAssetHead(const QString& path)
{
    const std::optional<QString> file = insideProject(path);
    if (!file)
        return std::nullopt;
    // Noted before the file is opened, so a missing asset is recorded too, and the page is
    // compiled again once it appears.
    noteRead(*file);
    QFile input(*file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    return input.read(kAssetHeadBytes);
}

// Has two ways to read. Without a recorder the file is opened directly inside the project folder,
// in a build through the folders held open. With one, the path is resolved first, because the
// stamp needs the absolute path. Both give none for a file that is missing, too large or not valid
// UTF-8.
std::optional<QString> ProjectSite::readAssetText(const QString& path)
{
    if (!m_recorder) {
        // Nothing to stamp: read the file straight from the project folder.
        if (path.contains(QLatin1String("..")))
            return std::nullopt;
        const Result<QByteArray> bytes =
            m_projectFolders && !m_keepsRenders
                ? readFileBytesInside(*m_projectFolders, path, kMaxTextAssetBytes)
                : readFileBytesInside(m_projectFolder, path, kMaxTextAssetBytes);
        return bytes ? decodeUtf8Strict(*bytes) : std::nullopt;
    }
    const std::optional<QString> file = insideProject(path);
    if (!file)
        return std::nullopt;
    noteRead(*file);
    const QFileInfo info(*file);
    // The size is tested before reading, and the limit goes to the read as well, since the file
    // can grow in between.
    if (!info.isFile() || info.size() > kMaxTextAssetBytes)
        return std::nullopt;
    const Result<QByteArray> bytes = readFileBytes(*file, kMaxTextAssetBytes);
    return bytes ? decodeUtf8Strict(*bytes) : std::nullopt;
}

// Missing, too large and undecodable data all give none here. The file is noted first, so that
// data added later makes the kept plan stale.
std::optional<QString> ProjectSite::readDataText(const QString& path)
{
    const std::optional<QString> file = insideProject(path);
    if (!file)
        return std::nullopt;
    noteRead(*file);
    if (!QFileInfo(*file).isFile())
        return std::nullopt;
    const Result<QString> text = readTextFile(*file, m_limits.jsonBytes);
    return text ? std::optional<QString>(*text) : std::nullopt;
}

// Merges the layers of one theme in their order, a later layer over the earlier ones: a brand
// layer {color: {a: 1, b: 2}} under a project layer {color: {b: 3}} gives {color: {a: 1, b: 3}}.
// With no usable layer the result is none. A failed layer is reported in `problems` and skipped,
// while the rest still merge.
Result<std::optional<Value>> ProjectSite::themeFor(const QString& name, QStringList& problems) const
{
    std::optional<Value> merged;
    for (const auto& [theme, layers] : m_themeLayers) {
        if (theme != name)
            continue;
        for (const QString& layer : layers) {
            if (!insideProject(layer))
                continue;
            // A theme file that cannot be used gives the default theme in its place, with a
            // warning: one mistake never takes a site's theme away.
            const Result<std::optional<Value>> object =
                readJsonObject(m_projectDir, layer, m_limits.jsonBytes);
            if (!object) {
                problems << layer + QStringLiteral(": ") + object.error().message +
                                QStringLiteral("; the default theme is used");
                continue;
            }
            // A layer whose file does not exist is skipped without a problem, unlike one that
            // cannot be read.
            if (!*object)
                continue;
            const ThemeDocumentCheck checked = checkThemeDocument(**object);
            for (const QString& problem : checked.problems)
                problems << layer + QStringLiteral(": ") + problem;
            // What is merged is the document the check returns, not the one read from the file.
            const Value document(checked.document);
            merged = merged ? deepMerge(*merged, document) : document;
        }
    }
    return merged;
}

// None for no locale and for a locale without a strings file, such as a default locale named only
// in the settings.
std::optional<QString> ProjectSite::localePath(const std::optional<QString>& locale) const
{
    if (!locale || !m_localeFiles.contains(*locale))
        return std::nullopt;
    return insideProject(QStringLiteral("data/strings/") + m_localeFiles.value(*locale));
}

// A missing file, or JSON that is not an object, gives no strings. A file that cannot be read or
// is not JSON is an error, which compilerFor passes on, so pages in that language fail to render.
Result<std::optional<ValueMap>> ProjectSite::readLocale(const std::optional<QString>& locale) const
{
    const std::optional<QString> path = localePath(locale);
    if (!path || !QFileInfo(*path).isFile())
        return std::optional<ValueMap>();
    TRY_ASSIGN(text, readTextFile(*path, m_limits.jsonBytes));
    TRY_ASSIGN(value, decodeJson(text));
    if (!value.isMap())
        return std::optional<ValueMap>();
    ValueMap strings;
    for (const auto& [key, entry] : *value.toMap()) {
        const QString name = valueToText(key);
        // In ARB files keys with "@" hold notes about a message ("@greeting") or the file
        // ("@@locale"), not text to show. Other values are stored as text, whatever their JSON
        // type.
        if (!name.startsWith(u'@'))
            strings.insert(Value(name), Value(valueToText(entry)));
    }
    return std::optional<ValueMap>(std::move(strings));
}

// Adds a hash to scripts the site itself serves. A `src` starting with "//" names another host, so
// it is left alone along with full addresses. A file that is missing or too large gets no hash,
// and the script is still included.
void ProjectSite::withIntegrity(AuthorScript& script)
{
    if (!script.src.startsWith(u'/') || script.src.startsWith(QLatin1String("//")))
        return;
    // An integrity value the author wrote is kept. HTML attribute names ignore case, so
    // "Integrity" counts too.
    for (const auto& [name, value] : script.attrs) {
        if (name.compare(u"integrity", Qt::CaseInsensitive) == 0)
            return;
    }
    const std::optional<QString> file = insideProject(script.src.mid(1));
    if (!file || !QFileInfo(*file).isFile())
        return;
    const FileStamp stamp = stampOf(*file);
    auto known = m_scriptIntegrity.constFind(*file);
    // The hash is kept with the file's stamp and made again when the stamp changes. An outdated
    // hash would make the browser refuse to run the script.
    if (known == m_scriptIntegrity.constEnd() || known->first != stamp) {
        const Result<QByteArray> bytes = readFileBytes(*file, kMaxScriptBytes);
        if (!bytes)
            return;
        known = m_scriptIntegrity.insert(*file, {stamp, subresourceIntegrity(*bytes)});
    }
    script.attrs.emplace_back(QStringLiteral("integrity"), known->second);
}

const std::vector<AuthorScript>& ProjectSite::siteScripts()
{
    if (m_siteScripts)
        return *m_siteScripts;
    // Set before the settings are examined, so each early return leaves an empty list behind.
    // Later calls then return at the top and do not note the same problems twice.
    m_siteScripts.emplace();
    const Value* scripts = m_settings.find(Value(u"scripts"));
    if (!scripts || !scripts->isList())
        return *m_siteScripts;
    const auto problem = [this](const QString& text) { m_settingsProblems.append(text); };
    for (const Value& item : *scripts->toList()) {
        if (!item.isMap()) {
            problem(QStringLiteral("settings.scripts: запись не объект — пропущена"));
            continue;
        }
        // A script that cannot be used is reported through `problem` and left out, and the ones
        // after it are still read.
        if (std::optional<AuthorScript> script = AuthorScript::fromJson(*item.toMap(), problem))
            m_siteScripts->push_back(std::move(*script));
    }
    return *m_siteScripts;
}

// The outer optional says whether the settings were parsed, the inner one whether the site has
// analytics. Without the two levels, a site without analytics would be parsed, and its problems
// noted, at each call.
const std::optional<SiteAnalytics>& ProjectSite::siteAnalytics()
{
    if (!m_siteAnalytics) {
        m_siteAnalytics = SiteAnalytics::fromJson(
            m_settings.value(Value(u"analytics")),
            [this](const QString& text) { m_settingsProblems.append(text); });
    }
    return *m_siteAnalytics;
}

const QStringList& ProjectSite::requestHeaderOrigins()
{
    if (m_requestHeaderOrigins)
        return *m_requestHeaderOrigins;
    m_requestHeaderOrigins.emplace();
    const Value* listed = m_settings.find(Value(u"requestHeaderOrigins"));
    if (!listed)
        return *m_requestHeaderOrigins;
    const auto problem = [this](const QString& text) { m_settingsProblems.append(text); };
    if (!listed->isList()) {
        problem(QStringLiteral("settings.requestHeaderOrigins: нужен список адресов вида "
                               "\"https://api.example.com\" — заголовки запросов уходят только "
                               "на свой сайт"));
        return *m_requestHeaderOrigins;
    }
    for (const Value& item : *listed->toList()) {
        // An entry that is not text becomes an empty URL, which the test below refuses with the
        // same message as a wrong address.
        const QUrl url(item.isString() ? item.toString().trimmed() : QString());
        const bool web = url.scheme() == u"https" || url.scheme() == u"http";
        if (!web || url.host().isEmpty() || (!url.path().isEmpty() && url.path() != u"/")) {
            problem(QStringLiteral("settings.requestHeaderOrigins: «") + valueToText(item) +
                    QStringLiteral("» — не адрес сайта вида \"https://api.example.com\"; "
                                   "пропущен"));
            continue;
        }
        // Put together from its parts, so that equal origins compare equal: a closing slash is
        // dropped, and a port is added only if one was written, since port() gives -1 otherwise.
        // The same origin written with and without the slash is therefore listed once.
        QString origin = url.scheme() + QStringLiteral("://") + url.host();
        if (url.port() >= 0)
            origin += u':' + QString::number(url.port());
        if (!m_requestHeaderOrigins->contains(origin))
            m_requestHeaderOrigins->append(origin);
    }
    return *m_requestHeaderOrigins;
}

const std::optional<SiteCaptcha>& ProjectSite::siteCaptcha()
{
    if (!m_siteCaptcha) {
        m_siteCaptcha =
            SiteCaptcha::fromJson(m_settings.value(Value(u"captcha")),
                                  [this](const QString& text) { m_settingsProblems.append(text); });
    }
    return *m_siteCaptcha;
}

// One answer for the whole site: a single page that switches the theme makes it true for all. It
// is worked out once, here or in publishedPageNames, and then kept. A page that cannot be read
// counts as not switching.
bool ProjectSite::switchesTheme()
{
    if (m_switchesTheme)
        return *m_switchesTheme;
    // The page sources are read on every core: a large site has thousands, and every page waits
    // for the answer.
    const QList<bool> calls = [this] {
        const WorkerThreadStart starting;
        return QtConcurrent::blockingMapped(pageNames(), [this](const QString& page) {
            const Result<QString> text = readPageSource(page);
            return text && sourceSwitchesTheme(*text);
        });
    }();
    m_switchesTheme = calls.contains(true);
    return *m_switchesTheme;
}

// Gives the path of a page source that a build reaches without a link, else none. The path is put
// together the same way as in resolvePage, which matters: publishedPageNames uses it as the key of
// the kept texts, and readSource looks them up by the path resolvePage gave.
std::optional<QString> ProjectSite::plainPageFile(const QString& page) const
{
    const std::optional<QString> pagesInProject = pagesFolderInProject();
    if (!pagesInProject || !m_projectFolders->holdsPlainFile(*pagesInProject + page + kSourceSuffix))
        return std::nullopt;
    return m_pagesFolder->resolved + u'/' + page + kSourceSuffix;
}

// Runs on several threads at once, for switchesTheme and publishedPageNames, so it and what it
// calls may read the members but not change them.
Result<QString> ProjectSite::readPageSource(const QString& page) const
{
    if (const std::optional<QString> file = plainPageFile(page))
        return readSource(*file);
    TRY_ASSIGN(path, insidePages(page + kSourceSuffix));
    return readTextFile(path, m_limits.markupBytes);
}

bool ProjectSite::sourceSwitchesTheme(const QString& text)
{
    // A cheap search that spares sources without the text "theme." the making of the expression
    // and the walk through the lines.
    if (!text.contains(QLatin1String("theme.")))
        return false;
    // One of its own: an expression shared between threads compiles on first use, unguarded.
    const QRegularExpression call(QStringLiteral("theme\\.(set|toggle)\\s*\\("));
    // "theme.toggle (" counts and "theme.setup(" does not, as the bracket must follow the name,
    // with spaces at most. Lines that begin with "//" are passed over; a call named in a comment
    // after code on the same line still counts.
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (!line.trimmed().startsWith(u"//") && call.match(line).hasMatch())
            return true;
    }
    return false;
}

} // namespace quorl
