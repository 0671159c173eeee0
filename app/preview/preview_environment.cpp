/*
 * Feeds previewed documents from a project folder: it reads screens, imports, data and stored
 * values from disk and turns parsed root elements into views. GuestFolders holds the shared state:
 * projectRoot bounds what may be read for screens, imports and data, while ambientRoot decides
 * where storage and records live. refreshAmbientSources() sets ambientRoot first and then resets
 * or refills the stores, controllers and fonts that depend on it. Routed screens go from
 * FileViewFactory to AsyncQuorlView, whose state parses off the build path and rebuilds when the
 * result arrives. Texts in the overrides stand in for the files of the same path.
 */
#include "preview/preview_environment.h"

#include "preview/guest_bridge.h"
#include "preview/preview_diagnostics.h"

#include "shell/record_store.h"

#include "base/json.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/brand_kit_theme_layers.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "render/ambient_theme.h"
#include "render/components/font_registrar.h"
#include "render/data/records_controller.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/pipeline.h"
#include "render/theme_controller.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace quorl {

namespace {

// Counts the folders tested, the starting one included, so the search climbs at most five levels.
constexpr int kProjectRootSearchDepth = 6;
const tk::Color kScreenMutedText(0xFF8A8A8A);
const tk::Color kScreenErrorText(0xFFCE9178);
const tk::Color kTitleText(0xFF6A9955);

// An absolute part ignores the base. Cleaning resolves ".." by text alone, so "/p/quorl" with
// "../data/a.json" gives "/p/data/a.json"; a result can therefore leave its base, and paths that
// come from documents go through containedFile() or isContained() afterwards.
QString joined(const QString& base, const QString& part)
{
    if (QDir::isAbsolutePath(part) || base.isEmpty())
        return QDir::cleanPath(part);
    return QDir::cleanPath(base + u'/' + part);
}

tk::ViewPtr centredText(const QString& text, tk::Color colour, bool monospace = false)
{
    tk::TextStyle style{.color = colour, .fontSize = 13};
    if (monospace)
        style.fontFamily = u"monospace"_qs;
    return tk::make<tk::Center>(
        {.child = tk::make<tk::Padding>(
             {.padding = tk::EdgeInsets::all(16),
              .child = tk::make<tk::Text>(
                  {.data = text, .style = style, .textAlign = tk::TextAlign::center})})});
}

// The existing regular file `candidate` resolves to inside the project root, or none.
std::optional<QString> containedFile(const QString& candidate)
{
    const QString& root = GuestFolders::current().projectRoot;
    // With no project root there is no boundary to check against, so nothing is found rather than
    // everything allowed.
    if (root.isEmpty())
        return std::nullopt;
    Result<QString> resolved = resolveInside(root, candidate);
    if (!resolved || !QFileInfo(*resolved).isFile())
        return std::nullopt;
    return *resolved;
}

// The boundary test alone: unlike containedFile() it does not itself ask for a regular file.
// Callers use it to filter candidates before they look at overrides or the disk.
bool isContained(const QString& candidate)
{
    const QString& root = GuestFolders::current().projectRoot;
    return !root.isEmpty() && resolveInside(root, candidate).has_value();
}

// ---- Routed screen files

class AsyncQuorlView final : public tk::StatefulView {
public:
    struct Props {
        // The pointers are shared with the factory, so a reload sees the overrides as they are at
        // that moment, not as they were when the view was made. `loaded` points at a function that
        // may be empty, which is why both the pointer and the function are tested before the call.
        tk::KeyPtr key{};
        QString path;
        QString documentFolder;
        std::shared_ptr<ValueNotifier<std::int64_t>> reloads;
        std::shared_ptr<PreviewOverrides> overrides;
        std::shared_ptr<std::function<void()>> loaded;
    };
    TK_VIEW_CLASS(AsyncQuorlView)
    explicit AsyncQuorlView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Takes its arguments by value because a coroutine's reference parameters could dangle once it
// suspends. The caller's overrides are thus a snapshot: the screen and its imports are resolved
// against the same set of texts even if the shared one changes during the parse.
Task<Result<std::shared_ptr<QuorlRootElement>>> parseScreenFile(QString path, QString folder,
                                                                PreviewOverrides overrides)
{
    QString source;
    // The key is the exact path text, so the path must be in the same cleaned form as the keys of
    // the overrides. A match skips the disk altogether.
    if (const auto override = overrides.constFind(path); override != overrides.constEnd()) {
        source = *override;
    } else {
        const std::optional<QString> file = containedFile(path);
        if (!file)
            co_return fail(u"fs.read"_qs, u"no such file inside the project"_qs);
        Result<QString> text = readTextFile(*file, kMaxPreviewReadBytes);
        if (!text)
            co_return tl::unexpected(text.error());
        source = *text;
    }
    // The importer is the folder of this screen, not the document folder: for
    // "/p/quorl/shop/cart.quorl" it is "/p/quorl/shop". The captures live in the lambda object and
    // not in the coroutine it starts, so `loader` has to stay alive until the parse has been
    // awaited.
    auto loader = [folder, overrides, importer = parentFolderOf(path)](
                      QString name) -> Task<Result<std::optional<QString>>> {
        co_return resolvePreviewImport(folder, name, overrides, importer);
    };
    auto parsing = QuorlElementParser::asyncFromString(source, path, loader);
    co_return co_await std::move(parsing);
}

class AsyncQuorlViewState final : public tk::State<AsyncQuorlView> {
public:
    void initState() override
    {
        // Subscribing comes with the first load, since the notifier only tells of later reloads.
        // The listener holds `this`, so the subscription must not outlive the state; dispose()
        // drops it.
        m_reloads = view().props().reloads->addListener([this] { load(); });
        load();
    }
    void dispose() override { m_reloads = {}; }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        if (m_error)
            return centredText(*m_error, kScreenErrorText);
        // Neither an error nor a root means the first parse is still running. During a reload
        // m_root keeps its old value, so the last good screen stays visible instead of flashing a
        // spinner.
        if (!m_root)
            return tk::make<tk::Center>({.child = tk::make<tk::CircularProgressIndicator>({})});
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        std::vector<tk::ViewPtr> views = buildRenderableViews(*m_root, texts);
        tk::ViewPtr content;
        // A single root is used as it is, so it is laid out by the parent directly; only several
        // roots are stacked in a column.
        if (views.empty())
            content =
                centredText(texts.pick(u"No elements to render", u"Нет рендерабельных элементов"),
                            kScreenMutedText);
        else if (views.size() == 1)
            content = views.front();
        else
            content = tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                            .children = std::move(views)});
        return tk::make<QuorlAmbientTheme>({.child = std::move(content)});
    }

private:
    void load() { (void)loadScreen(); }

    Task<> loadScreen()
    {
        // The anchor and the copy of the props are taken before the first suspension: while the
        // parse is awaited the view can be replaced or unmounted, and neither `view()` nor `this`
        // may be relied on until the anchor has been asked.
        const tk::StateAnchor anchor = this->anchor();
        const AsyncQuorlView::Props props = view().props();
        auto parsing = parseScreenFile(props.path, props.documentFolder, *props.overrides);
        Result<std::shared_ptr<QuorlRootElement>> root = co_await std::move(parsing);
        if (!anchor.mounted())
            co_return;
        setState([&] {
            if (root) {
                m_root = *root;
                m_error.reset();
            } else {
                // The old tree is dropped on failure, so after an error m_root is empty and a
                // later success sets both fields anew. At most one of the two is set after a load.
                m_root.reset();
                m_error = u"Error: "_qs + props.path + u'\n' + root.error().message;
            }
        });
        // Only a good parse is announced, and only after the frame that shows it, so the listener
        // finds the screen already built. The callback captures the shared pointer and not `this`,
        // because the state may be gone by then.
        if (root)
            postFrame([loaded = props.loaded] {
                if (loaded && *loaded)
                    (*loaded)();
            });
    }

    Subscription m_reloads;
    std::shared_ptr<QuorlRootElement> m_root;
    std::optional<QString> m_error;
};

std::unique_ptr<tk::StateBase> AsyncQuorlView::createState() const
{
    return std::make_unique<AsyncQuorlViewState>();
}

} // namespace

// ---- Folders

GuestFolders& GuestFolders::current()
{
    return EngineContext::require().slot<GuestFolders>();
}

// Empty stands for "no parent" and ends upward walks: "/p/quorl" gives "/p", while "quorl" (whose
// parent would be ".") and "/" (its own parent) give an empty text.
QString parentFolderOf(const QString& path)
{
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    return parent == u"." || parent == QDir::cleanPath(path) ? QString() : parent;
}

// Walks up from the start to the nearest folder with a project.json. From "/p/quorl/shop" it tests
// that folder, then "/p/quorl", then "/p". When none has one, the answer is the cleaned start
// itself, so callers get a folder even without a project.
QString findPreviewProjectRoot(const QString& start)
{
    QString folder = QDir::cleanPath(start);
    for (int step = 0; step < kProjectRootSearchDepth && !folder.isEmpty(); ++step) {
        if (QFileInfo(folder + u"/project.json").isFile())
            return folder;
        const QString parent = parentFolderOf(folder);
        if (parent.isEmpty() || parent == folder)
            break;
        folder = parent;
    }
    return QDir::cleanPath(start);
}

// Three cases end without a width: the manifest cannot be read (the only one that is logged),
// there is no manifest, or it names no width.
std::optional<double> projectDesignWidth(const QString& projectRoot)
{
    const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(projectRoot);
    if (!manifest) {
        logGuestLine(u"project.json: "_qs + manifest.error().message);
        return std::nullopt;
    }
    return *manifest ? (*manifest)->designWidth : std::nullopt;
}

// The mode is set on each call and not only on creation, because mkpath() leaves an existing
// folder's mode alone and a new one's to the process umask. 0700 keeps the folder to its owner.
QString previewPrivateFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = runtime + u"/quorl"_qs;
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

// Computed anew on each call from ambientRoot. ProjectFileStorage compares its provider's path on
// every access, so a path that moves with the project is noticed there.
QString previewStoragePath()
{
    const QString& ambient = GuestFolders::current().ambientRoot;
    if (ambient.isEmpty())
        return previewPrivateFolder() + u"/quorl_preview_storage.json"_qs;
    return joined(ambient, u".quorl/preview_storage.json"_qs);
}

QString previewRecordsDir()
{
    const QString& ambient = GuestFolders::current().ambientRoot;
    if (ambient.isEmpty())
        return previewPrivateFolder() + u"/quorl_preview_records"_qs;
    return joined(ambient, u".quorl/records"_qs);
}

QString previewCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/preview_cache"_qs;
}

// ---- ProjectFileStorage

ProjectFileStorage::ProjectFileStorage(PathProvider pathProvider)
    : m_pathProvider(std::move(pathProvider))
{}

// The flag is cleared first so that a microtask still queued does nothing when it runs; changes it
// would have written are written here instead.
ProjectFileStorage::~ProjectFileStorage()
{
    *m_alive = false;
    if (m_flushPending)
        flush();
}

// Reads the file on first use and again when the provider names another path. The reference is
// into m_loaded, so it holds only until the next reload or reset().
ValueMap& ProjectFileStorage::loaded()
{
    const QString path = m_pathProvider();
    if (m_loaded && m_loadedPath == path)
        return *m_loaded;
    m_loadedPath = path;
    // An empty map is put in place before the file is looked at, so each early return below leaves
    // a usable map and the file is not tried again on every access.
    m_loaded = ValueMap();
    m_readOnly = false;
    const QString& ambient = GuestFolders::current().ambientRoot;
    // The added slash keeps "/p2/x.json" from counting as inside "/p". The folder is remembered
    // with the path so that flush() picks the matching way to write.
    m_containingFolder = !ambient.isEmpty() && path.startsWith(ambient + u'/')
                             ? std::optional(ambient)
                             : std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return *m_loaded;
    if (info.size() > kMaxStorageFileBytes) {
        // flush() checks this flag. Without it the map, which starts empty here, would replace the
        // large file on the first change.
        m_readOnly = true;
        logGuestLine(u"the storage file is larger than it may be; changes stay in memory: "_qs +
                     path);
        return *m_loaded;
    }
    Result<QString> text = readTextFile(path, kMaxStorageFileBytes);
    if (!text)
        return *m_loaded;
    Result<Value> decoded = decodeJson(*text);
    if (decoded && decoded->isMap())
        m_loaded = *decoded->toMap();
    return *m_loaded;
}

Value ProjectFileStorage::getValue(const QString& key)
{
    return loaded().value(Value(key));
}

// A null value removes the key rather than storing a null, so a later getValue() sees it as a key
// that was not set.
void ProjectFileStorage::setValue(const QString& key, const Value& value)
{
    ValueMap& map = loaded();
    if (value.isNull())
        map.remove(Value(key));
    else
        map.insert(Value(key), value);
    scheduleFlush();
}

// Answers a copy, so a caller can iterate while values are being set.
ValueMap ProjectFileStorage::entries()
{
    return loaded();
}

void ProjectFileStorage::reset()
{
    m_loaded.reset();
    m_loadedPath.reset();
}

// Joins the changes of one turn into one write: three setValue() calls in a row queue a single
// microtask, which writes the map as it stands after the third.
void ProjectFileStorage::scheduleFlush()
{
    if (m_flushPending)
        return;
    m_flushPending = true;
    // The flag is captured by its shared pointer and so outlives the storage; it is tested before
    // `this` is touched.
    scheduleMicrotask([this, alive = m_alive] {
        if (*alive)
            flush();
    });
}

void ProjectFileStorage::flush()
{
    // Cleared before the early returns, so that a skipped or failed write does not block the next
    // change from queueing another. The values stay in memory either way.
    m_flushPending = false;
    if (!m_loaded || !m_loadedPath || m_readOnly)
        return;
    Result<QByteArray> bytes = encodeJsonUtf8(Value(std::make_shared<ValueMap>(*m_loaded)));
    if (!bytes)
        return;
    // Under a project the file stays inside it: a ".quorl" that links elsewhere is not followed.
    const Result<void> written =
        m_containingFolder ? writeFileAtomicallyInside(*m_containingFolder, *m_loadedPath, *bytes)
                           : writeFileAtomically(*m_loadedPath, *bytes);
    if (!written)
        logGuestLine(u"the storage could not be written: "_qs + written.error().message);
}

// ---- Data

QStringList previewDataCandidates(const QString& path, const QString& documentFolder,
                                  const std::optional<QString>& projectRoot)
{
    QStringList bases;
    if (projectRoot)
        bases << *projectRoot;
    // Order is priority: project root, the document folder's parent, then the document folder.
    // With root "/p", folder "/p/quorl" and path "data/a.json" the list is "/p/data/a.json",
    // "/p/quorl/data/a.json"; the parent equals the root here and is dropped as a duplicate. An
    // absolute path gives one candidate, whatever the bases.
    bases << parentFolderOf(documentFolder) << documentFolder;
    QStringList candidates;
    for (const QString& base : bases) {
        const QString candidate = joined(base, path);
        if (!candidates.contains(candidate))
            candidates << candidate;
    }
    return candidates;
}

QStringList FileDataLoader::candidates(const QString& path) const
{
    const std::optional<QString>& folder = m_views->documentFolder();
    if (!folder)
        return {};
    const QString& root = GuestFolders::current().projectRoot;
    const std::optional<QString> projectRoot =
        root.isEmpty() || QDir::cleanPath(root) == QDir::cleanPath(*folder) ? std::nullopt
                                                                            : std::optional(root);
    // Filtering here lets loadString() look up overrides without a boundary check of its own.
    QStringList contained;
    for (const QString& candidate : previewDataCandidates(path, *folder, projectRoot))
        if (isContained(candidate))
            contained << candidate;
    return contained;
}

Task<std::optional<QString>> FileDataLoader::loadString(QString path)
{
    const PreviewOverrides& overrides = m_views->overrides();
    // Each candidate is tried as an override and then on disk before the next one, so a file at an
    // earlier place wins over an override at a later one. A file that exists but cannot be read
    // ends the search with nothing.
    for (const QString& candidate : candidates(path)) {
        if (const auto override = overrides.constFind(candidate); override != overrides.constEnd())
            co_return *override;
        if (const std::optional<QString> file = containedFile(candidate)) {
            Result<QString> text = readTextFile(*file, kMaxPreviewReadBytes);
            if (!text)
                co_return std::nullopt;
            co_return *text;
        }
    }
    co_return std::nullopt;
}

// Follows the same order as loadString() but reads only the disk, since overrides hold texts.
Task<std::optional<QByteArray>> FileDataLoader::loadBytes(QString path)
{
    for (const QString& candidate : candidates(path)) {
        if (const std::optional<QString> file = containedFile(candidate)) {
            Result<QByteArray> bytes = readFileBytes(*file, kMaxPreviewReadBytes);
            if (!bytes)
                co_return std::nullopt;
            co_return *bytes;
        }
    }
    co_return std::nullopt;
}

// ---- Views

tk::ViewPtr FileViewFactory::buildView(const QString& viewPath)
{
    if (!m_documentFolder)
        return centredText(u"Preview: "_qs + viewPath, kScreenMutedText);
    // One leading slash is cut because joined() would otherwise take the route for an absolute
    // path: "/shop/cart" in "/p/quorl" becomes "/p/quorl/shop/cart.quorl".
    QString name = viewPath.startsWith(u'/') ? viewPath.mid(1) : viewPath;
    const QString path = joined(*m_documentFolder, name + u".quorl"_qs);
    // The key ties the state to the path. The state loads only in initState() and on a reload, so
    // another route needs a new state to be read at all.
    return tk::make<AsyncQuorlView>({.key = tk::valueKey(Value(path)),
                                     .path = path,
                                     .documentFolder = *m_documentFolder,
                                     .reloads = m_reloads,
                                     .overrides = m_overrides,
                                     .loaded = m_loaded});
}

// ---- Imports

Result<std::optional<QString>> resolvePreviewImport(const QString& folder, const QString& name,
                                                    const PreviewOverrides& overrides,
                                                    const QString& importerFolder)
{
    const QString cleanedFolder = QDir::cleanPath(folder);
    const QString joinedWith =
        importerFolder.isEmpty() ? cleanedFolder : QDir::cleanPath(importerFolder);
    QString relative = QDir::cleanPath(name);
    // A name that already carries the importer's folder is cut to the part below it, so it can be
    // tried against other bases. With importer "/p/quorl/shop", "/p/quorl/shop/card" becomes
    // "card"; an absolute name from elsewhere stays as it is.
    if (relative.startsWith(joinedWith + u'/'))
        relative = relative.mid(joinedWith.size() + 1);
    QStringList candidates;
    // For "card" in "/p/quorl" the order is "/p/quorl/card", "/p/quorl/card.quorl", "/p/card",
    // "/p/card.quorl".
    for (const QString& base : {cleanedFolder, parentFolderOf(cleanedFolder)}) {
        candidates << joined(base, relative) << joined(base, relative + u".quorl"_qs);
    }
    for (const QString& candidate : candidates) {
        // Tested before the overrides, so an import that leads out of the project is passed over
        // even when a text is held for it.
        if (!isContained(candidate))
            continue;
        if (const auto override = overrides.constFind(candidate); override != overrides.constEnd())
            return std::optional<QString>(*override);
        if (const std::optional<QString> file = containedFile(candidate)) {
            TRY_ASSIGN(text, readTextFile(*file, kMaxPreviewReadBytes));
            return std::optional<QString>(std::move(text));
        }
    }
    // Not found is a success with an empty value; an error is kept for a file that was found but
    // could not be read.
    return std::optional<QString>();
}

// ---- Ambient sources

NamedEntries<QString> scanPreviewDataDir(const QString& root, const QString& sub)
{
    const QString folder = joined(root, sub);
    const QFileInfo info(folder);
    if (!info.exists())
        return {};
    QDir dir(folder);
    if (!info.isDir() || !info.isReadable()) {
        logGuestLine(u"a data folder could not be listed and counts as empty: "_qs + folder);
        return {};
    }
    NamedEntries<QString> entries;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        const QString name = file.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        // Skips names without a dot and those whose only dot comes first, such as ".json", which
        // would leave an empty key.
        if (dot <= 0)
            continue;
        const QString extension = name.mid(dot + 1).toLower();
        if (extension != u"arb" && extension != u"json")
            continue;
        // The key is what follows the last underscore of the base name, or all of it: "app_en.arb"
        // gives "en" and "dark.json" gives "dark". The value keeps the whole name below the root,
        // as in "data/strings/app_en.arb".
        QString key = name.left(dot);
        if (const qsizetype underscore = key.lastIndexOf(u'_'); underscore >= 0)
            key = key.mid(underscore + 1);
        const QString value = sub + u'/' + name;
        auto existing = std::find_if(entries.begin(), entries.end(),
                                     [&](const auto& entry) { return entry.first == key; });
        // Keys stay unique: a later file with the same key replaces the value but keeps the
        // entry's place.
        if (existing != entries.end())
            existing->second = value;
        else
            entries.emplace_back(key, value);
    }
    return entries;
}

// Any failure on the way (no file, bad JSON, not a map, a manifest that does not parse) counts as
// having no brand kit.
bool previewHasBrandKit(const QString& folder)
{
    Result<QString> text = readTextFile(joined(folder, u"project.json"_qs), kMaxStorageFileBytes);
    if (!text)
        return false;
    Result<Value> decoded = decodeJson(*text);
    if (!decoded || !decoded->isMap())
        return false;
    Result<ProjectManifest> manifest = ProjectManifest::fromJson(*decoded->toMap());
    return manifest && manifest->brandKit.has_value();
}

void refreshAmbientSources(const QString& documentFolder)
{
    GuestFolders& folders = GuestFolders::current();
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    const QString ambient = parentFolderOf(documentFolder);
    if (ambient != folders.ambientRoot) {
        // Set before the resets, because the storage and records paths are derived from it. The
        // resets happen only when the folder really changed, so refreshing the same project keeps
        // the values held in memory.
        folders.ambientRoot = ambient;
        if (auto records = std::dynamic_pointer_cast<RecordStore>(hooks.recordStore))
            records->reset();
        if (auto storage = std::dynamic_pointer_cast<ProjectFileStorage>(hooks.storage))
            storage->reset();
    }
    // Everything from here on runs on each refresh, even with the same folder, since files inside
    // it may have been added or edited. Each controller is optional and is skipped when there is
    // none.
    if (std::shared_ptr<QuorlRecordsController> records = QuorlRecordsController::current())
        (void)records->attachProject(hooks.dataLoader);
    if (std::shared_ptr<QuorlThemeController> theme = QuorlThemeController::current()) {
        const NamedEntries<QStringList> layers = brandKitThemeLayers(
            scanPreviewDataDir(ambient, u"data/theme"_qs), previewHasBrandKit(ambient));
        theme->setSourceLayers(QuorlThemeLayers(layers.begin(), layers.end()));
    }
    if (std::shared_ptr<QuorlStringsController> strings = QuorlStringsController::current()) {
        const NamedEntries<QString> tables = scanPreviewDataDir(ambient, u"data/strings"_qs);
        strings->setSources(QuorlStringSources(tables.begin(), tables.end()));
    }
    // Comes after the new string tables are set, so keys reported as missing under the old ones
    // are no longer listed.
    GuestDiagnostics::current().clearMissingTranslations();
    if (hooks.dataLoader) {
        (void)QuorlFontRegistrar::registerFromLoader(hooks.dataLoader);
        // The project's icon sets ("data/icons/icons.json"), so `Icon font:'<set>'` draws here as
        // in render and view.
        (void)QuorlIconFontRegistrar::registerFromLoader(hooks.dataLoader);
    }
}

// ---- Top-level views

QStringList renderableRootNames(const QuorlRootElement& root)
{
    // Uses the same name test as buildRenderableViews(); the two must change together, or the
    // names would no longer match what is drawn. Repeated names are kept, because the count
    // matters to sceneRootsProblem().
    QStringList names;
    (void)root.visitChildElements([&names](const QuorlElementRef& child) {
        const QString& name = child->name();
        if (!name.trimmed().isEmpty() && name != u"import" && !name.startsWith(u'@'))
            names << name;
    });
    return names;
}

std::vector<tk::ViewPtr> buildRenderableViews(const QuorlRootElement& root,
                                              const EditorLocalizations& texts)
{
    std::vector<tk::ViewPtr> views;
    (void)root.visitChildElements([&views, &texts](const QuorlElementRef& child) {
        const QString& name = child->name();
        if (name.trimmed().isEmpty() || name == u"import" || name.startsWith(u'@'))
            return;
        try {
            // The try block is inside the visitor, so one failing element does not stop its
            // siblings. A failed one still adds a box to the list, which keeps later views in step
            // with their titles; an empty view adds nothing.
            if (tk::ViewPtr view = buildWidgetFromQuorlElement(child))
                views.push_back(std::move(view));
        } catch (...) {
            const QString error = tk::exceptionMessage(std::current_exception());
            views.push_back(tk::make<tk::ColoredBox>(
                {.color = tk::Color(0x20F44747),
                 .child = tk::make<tk::Padding>(
                     {.padding = tk::EdgeInsets::all(8),
                      .child = tk::make<tk::Text>(
                          {.data = texts.pick(u"Error: ", u"Ошибка: ") + name + u'\n' + error,
                           .style = tk::TextStyle{.color = kScreenErrorText, .fontSize = 13}})})}));
        }
    });
    return views;
}

// Matches comments to root elements by counting unindented lines. For "// Plain", "Text", "//
// Wide", "// Blue", "Box" and a count of 2, the first title is "Plain" and the second is "Wide"
// and "Blue" on two lines. Roots without a comment get none.
std::vector<std::optional<QString>> exampleTitles(const QString& source, std::size_t count)
{
    std::vector<std::optional<QString>> titles(count);
    QStringList pending;
    std::size_t line = 0;
    for (const QString& raw : source.split(u'\n')) {
        const QString trimmed = QStringView(raw).trimmed().toString();
        if (trimmed.isEmpty())
            continue;
        const bool indented = !raw.isEmpty() && raw.front().isSpace();
        if (trimmed.startsWith(u"//")) {
            pending << trimmed.mid(2).trimmed();
            continue;
        }
        // These lines neither count as a root nor clear the pending comments, so a comment above
        // an import is carried on to the next root.
        if (indented || trimmed.startsWith(u"import ") || trimmed.startsWith(u'@'))
            continue;
        // The count guards the index: a source with more root lines than views has its surplus
        // titles dropped.
        if (!pending.isEmpty() && line < count)
            titles[line] = pending.join(u'\n');
        pending.clear();
        // Advances for each root line, titled or not, because the index stands for the position
        // among the views.
        ++line;
    }
    return titles;
}

tk::ViewPtr buildExamplesView(std::vector<tk::ViewPtr> views, const std::optional<QString>& source)
{
    // Both branches give exactly one entry per view, so titles[i] below is always in range. It
    // must run before the loop moves the views out.
    const std::vector<std::optional<QString>> titles =
        source ? exampleTitles(*source, views.size())
               : std::vector<std::optional<QString>>(views.size());
    std::vector<tk::ViewPtr> column;
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (i > 0)
            column.push_back(tk::make<tk::SizedBox>({.height = 24}));
        if (titles[i])
            column.push_back(tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::only(0, 0, 0, 8),
                 .child = tk::make<tk::Text>({.data = *titles[i],
                                              .style = tk::TextStyle{.color = kTitleText,
                                                                     .fontFamily = u"monospace"_qs,
                                                                     .fontSize = 12}})}));
        column.push_back(std::move(views[i]));
    }
    return tk::make<tk::SingleChildScrollView>(
        {.child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                        .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                        .children = std::move(column)})});
}

// Speaks up only when "*Scene" has company: "JsonData" beside "*Scene" gives the message, while
// "*Scene" alone, or several roots without it, gives none.
std::optional<QString> sceneRootsProblem(const QStringList& names, const EditorLocalizations& texts)
{
    if (names.size() < 2 || !names.contains(u"*Scene"_qs))
        return std::nullopt;
    if (!texts.isRussian())
        return u"The scene has several roots: "_qs + names.join(u", "_qs) +
               u".\nA scene is the whole frame, so its file has one root. Its data (`JsonData`) is "
               u"its PARENT: `*Scene` indented under it."_qs;
    return u"У сцены несколько корней: "_qs + names.join(u", "_qs) +
           u".\nСцена — кадр целиком, поэтому корень у файла один. Данные для неё (`JsonData`) — "
           u"её РОДИТЕЛЬ: `*Scene` с отступом под ним."_qs;
}

} // namespace quorl
