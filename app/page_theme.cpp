/*
 * Builds the theme documents of a page, one map per mode, and makes the controller that serves
 * them. The manifest or the data/theme folder gives each mode its layer files; each file is read,
 * checked and merged over the default document, and a seed colour goes on last. Problems go to the
 * warn callback and the work carries on with what is left.
 */
#include "page_theme.h"

#include "render_command.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/brand_kit_theme_layers.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "project/project_theme.h"
#include "render/ambient_scope.h"
#include "render/theme_composition.h"
#include "render/theme_controller.h"
#include "theme_scheme/default_theme.h"
#include "theme_scheme/document_check.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

// A theme file larger than this is no theme (the largest real ones are a few kilobytes).
constexpr qint64 kMaxThemeFileBytes = qint64(4) << 20;

// Mode to the project's own theme file: project.json's "theme", else every data/theme/*.json.
NamedEntries<QString> projectThemeFiles(const QString& projectRoot,
                                        const std::optional<ProjectManifest>& manifest)
{
    NamedEntries<QString> files;
    const std::optional<ProjectTheme> theme = manifest ? manifest->theme : std::nullopt;
    // One mode named in project.json is enough to leave the folder unread: with only a dark path
    // set, the list holds just "dark", and a data/theme/light.json is not picked up here.
    if (theme && (theme->light || theme->dark)) {
        if (theme->light)
            files.emplace_back(u"light"_qs, *theme->light);
        if (theme->dark)
            files.emplace_back(u"dark"_qs, *theme->dark);
        return files;
    }
    const QDir folder(projectRoot + u"/data/theme"_qs);
    // Dropping the five characters of ".json" leaves the mode: sepia.json gives "sepia" with the
    // path data/theme/sepia.json, relative to the project as readThemeLayer needs it.
    for (const QString& name : folder.entryList({u"*.json"_qs}, QDir::Files, QDir::Name))
        files.emplace_back(name.chopped(5), u"data/theme/"_qs + name);
    return files;
}

// The checked content of one theme file inside the project, or none when it is absent.
std::optional<MapRef> readThemeLayer(const QString& projectRoot, const QString& path,
                                     const std::function<void(const QString&)>& warn)
{
    const Result<QString> inside = resolveInside(projectRoot, path);
    if (!inside) {
        warn(path + u": "_qs + inside.error().message);
        return std::nullopt;
    }
    // An absent file is skipped without a warning, unlike one that cannot be read or parsed.
    if (!QFileInfo::exists(*inside))
        return std::nullopt;
    const Result<QString> text = readTextFile(*inside, kMaxThemeFileBytes);
    if (!text) {
        warn(path + u": "_qs + text.error().message + u"; the default theme is used"_qs);
        return std::nullopt;
    }
    const Result<Value> decoded = decodeJson(*text);
    if (!decoded) {
        warn(path + u": not JSON ("_qs + decoded.error().message +
             u"); the default theme is used"_qs);
        return std::nullopt;
    }
    // Problems do not reject the file: each is reported, and the document the check returns is
    // still used.
    ThemeDocumentCheck checked = checkThemeDocument(*decoded);
    for (const QString& problem : checked.problems)
        warn(path + u": "_qs + problem);
    return checked.document;
}

} // namespace

ValueMap pageThemeDocuments(const std::optional<tk::Color>& seed)
{
    return defaultThemeDocuments(seed.value_or(kDefaultThemeSeed));
}

ValueMap pageThemeDocumentsOf(const QString& projectRoot, const std::optional<tk::Color>& seed,
                              const std::function<void(const QString&)>& warn)
{
    const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(projectRoot);
    if (!manifest)
        warn(u"project.json: "_qs + manifest.error().message);
    // A manifest that failed to read counts as none from here on: no brand kit, and theme files
    // listed from the data/theme folder.
    const std::optional<ProjectManifest> read = manifest ? *manifest : std::nullopt;
    const bool hasBrandKit = read && read->brandKit.has_value();

    ValueMap documents = defaultThemeDocuments(kDefaultThemeSeed);
    for (const auto& [mode, layers] :
         brandKitThemeLayers(projectThemeFiles(projectRoot, read), hasBrandKit)) {
        // A named mode starts from the default colours; its brightness follows its page colour.
        MapRef composed = defaultThemeDocument(mode);
        if (mode != u"light" && mode != u"dark")
            composed->remove(Value(u"brightness"_qs));
        for (const QString& path : layers) {
            // Layers are merged in list order, so where two files set the same key the later one
            // wins.
            if (const std::optional<MapRef> layer = readThemeLayer(projectRoot, path, warn))
                composed = theme::deepMerge(composed.get(), layer->get());
        }
        documents.insert(Value(mode), Value(std::move(composed)));
    }
    if (seed) {
        for (std::size_t i = 0; i < documents.size(); ++i) {
            const MapRef over = defaultThemeDocument(theme::keyText(documents.at(i).first), *seed);
            // Without this the seed's document would overwrite the brightness a mode got from its
            // layers, or bring back the one removed above from a named mode.
            over->remove(Value(u"brightness"_qs));
            const Value& document = documents.at(i).second;
            documents.valueAt(i) = Value(theme::deepMerge(document.toMap().get(), over.get()));
        }
    }
    return documents;
}

std::shared_ptr<QuorlThemeController> installPageTheme(const QString& page,
                                                       const PageThemeOptions& options)
{
    const QString projectRoot = projectRootFor(QFileInfo(page).absolutePath());
    // Calling an empty std::function throws, so options without a warn get one that does nothing.
    const auto warn = options.warn ? options.warn : [](const QString&) {};
    // requestedWins is true only for an explicit mode, so the "light" filled in here does not
    // override a stored choice.
    return QuorlThemeController::create(
        options.mode.value_or(u"light"_qs), nullptr,
        pageThemeDocumentsOf(projectRoot, options.seed, warn),
        {.storage = options.storage, .requestedWins = options.mode.has_value()});
}

Value publishedTheme(const Value& document)
{
    // A scope of its own, so the page's default scope never sees this controller.
    QuorlAmbientScope scope;
    ValueMap documents;
    // The document goes in as "light" whatever mode it was composed for, to match the mode the
    // controller is created with.
    documents.insert(Value(u"light"_qs), document);
    const std::shared_ptr<QuorlThemeController> controller =
        QuorlThemeController::create(u"light"_qs, nullptr, documents, {.scope = &scope});
    const Value published = controller->variable()->value();
    controller->dispose();
    return published;
}

} // namespace quorl
