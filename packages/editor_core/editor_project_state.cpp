/*
 * Keeps the view state of the open project and carries out the switch to another: admission,
 * saving the old state, preparing the state folder, loading, then publishing the path. The
 * coroutines guard their awaits, since this object may be gone or a later switch may have taken
 * over by the time they resume; they then stop without touching the state. Changes are written
 * after a delay or on request, and m_canPersist turns writing off for a project whose state cannot
 * be stored.
 */
#include "editor_core/editor_project_state.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/editor_file_system.h"
#include "editor_core/project_history.h"
#include "engine/microtask_queue.h"

#include <QDir>

namespace quorl {

namespace {

constexpr Duration kSaveQuietTime = Duration::fromSeconds(1);

QString stateFolderOf(const QString& root)
{
    return QDir(root).filePath(QStringLiteral(".quorl"));
}

// Whether the path stays inside the project once links are resolved; nothing once `owner` (the
// state that holds `fileSystem`) is gone, so the caller stops before it touches the file system
// again.
Task<std::optional<bool>> staysInside(EditorFileSystem& fileSystem, QString root, QString path,
                                      LifetimeWatch owner)
{
    auto resolving = owner.guard(fileSystem.resolveInside(root, path));
    const std::optional<Result<QString>> resolved = co_await std::move(resolving);
    // Two layers: the optional is empty when the owner is gone, the Result inside it fails when
    // the path cannot be resolved. Any such failure counts as outside, not just "fs.outside".
    if (!resolved)
        co_return std::nullopt;
    co_return resolved->has_value();
}

// The paths of the list that stay inside the project (as written); nothing once `owner` is gone.
Task<std::optional<QStringList>> pathsInside(EditorFileSystem& fileSystem, QString root,
                                             QStringList paths, LifetimeWatch owner)
{
    QStringList kept;
    for (const QString& path : paths) {
        auto checking = staysInside(fileSystem, root, path, owner);
        const std::optional<bool> inside = co_await std::move(checking);
        if (!inside)
            co_return std::nullopt;
        if (*inside)
            kept << path;
    }
    co_return kept;
}

// The view state with every path that leads out of the project through a link dropped: the file
// travels with the project, and so may the links. Nothing once `owner` is gone.
Task<std::optional<EditorViewState>> keepPathsInside(EditorFileSystem& fileSystem, QString root,
                                                     EditorViewState view, LifetimeWatch owner)
{
    // Remembered by path, as dropping tabs shifts the indexes: with tabs a, b, c and index 2,
    // losing b moves the active tab to index 1. An index out of range counts as no active tab.
    const QString activeTab = view.activeTabIndex >= 0 && view.activeTabIndex < view.openTabs.size()
                                  ? view.openTabs[view.activeTabIndex]
                                  : QString();
    auto keepingFolders = pathsInside(fileSystem, root, view.expandedPaths, owner);
    std::optional<QStringList> folders = co_await std::move(keepingFolders);
    if (!folders)
        co_return std::nullopt;
    view.expandedPaths = std::move(*folders);
    auto keepingTabs = pathsInside(fileSystem, root, view.openTabs, owner);
    std::optional<QStringList> tabs = co_await std::move(keepingTabs);
    if (!tabs)
        co_return std::nullopt;
    view.openTabs = std::move(*tabs);
    // If the active tab itself was dropped, indexOf gives -1, the same value as for no active tab.
    view.activeTabIndex = activeTab.isEmpty() ? -1 : int(view.openTabs.indexOf(activeTab));
    if (view.selectedFile) {
        auto checking = staysInside(fileSystem, root, *view.selectedFile, owner);
        const std::optional<bool> inside = co_await std::move(checking);
        if (!inside)
            co_return std::nullopt;
        if (!*inside)
            view.selectedFile.reset();
    }
    // Kept lines go into a second map, so the one being iterated stays unchanged across the
    // awaits.
    std::map<QString, std::int64_t> lines;
    for (const auto& [path, line] : view.scrollTopLines) {
        auto checking = staysInside(fileSystem, root, path, owner);
        const std::optional<bool> inside = co_await std::move(checking);
        if (!inside)
            co_return std::nullopt;
        if (*inside)
            lines.emplace(path, line);
    }
    view.scrollTopLines = std::move(lines);
    co_return view;
}

} // namespace

// The file system is held by reference and must outlive this object.
EditorProjectState::EditorProjectState(EditorFileSystem& fileSystem, ProjectHistory& projectHistory)
    : m_fileSystem(fileSystem)
    , m_projectHistory(projectHistory)
    , m_recentFiles(fileSystem)
{}

EditorProjectState::~EditorProjectState() = default;

void EditorProjectState::setProjectAdmission(ProjectAdmission admission, AdmissionRelease release)
{
    // The two belong together: what the admission grants, the release gives back. Without an
    // admission function a switch goes ahead unasked.
    m_projectAdmission = std::move(admission);
    m_admissionRelease = std::move(release);
}

Subscription EditorProjectState::listenProjectPath(std::function<void(const QString&)> listener)
{
    // Shared because both the stream and the microtask below may call the listener.
    auto shared = std::make_shared<std::function<void(const QString&)>>(std::move(listener));
    // Ends when the subscription is cancelled.
    auto listening = std::make_shared<LifetimeToken>();
    auto fromStream = std::make_shared<Subscription>(
        m_projectPathChanges.stream().listen([shared](const QString& path) { (*shared)(path); }));
    // Every new listener learns the open project, not only the first one: a service created
    // after a project was opened must still follow it. While a switch loads, the switch itself
    // will publish the new path.
    if (m_ready.value() && m_projectPath.value() && !m_projectPathChanges.isClosed()) {
        // The listener is not called from within listenProjectPath, so the caller has its
        // subscription first; bind ties the call to the token, so cancelling before the microtask
        // runs suppresses it.
        scheduleMicrotask(
            listening->bind([shared, current = *m_projectPath.value()] { (*shared)(current); }));
    }
    return Subscription([listening, fromStream] {
        listening->end();
        fromStream->cancel();
    });
}

// True means the switch ran to its end, even when the folder is gone or its state could not be
// read or stored. False means it was refused, overtaken by a later call, or this object went away.
Task<bool> EditorProjectState::setProjectRoot(QString path, RememberProject remember)
{
    // Counts calls, while m_switchGeneration counts switches that really begin. A request still
    // waiting for admission, or refused, thus leaves loads and saves of the open project valid.
    const std::uint64_t request = ++m_requestGeneration;
    const bool remembering = remember == RememberProject::Yes;
    // An admission holds the folder for this window; a switch that ends before the project is
    // open gives it back (also when this object is gone by then).
    struct AdmittedSwitch {
        AdmissionRelease release;
        QString path;
        // Set as the last step; each earlier co_return, and a coroutine destroyed midway, finds it
        // false and releases the folder.
        bool done = false;
        ~AdmittedSwitch()
        {
            if (!done && release)
                release(path);
        }
    };
    // Declared outside the block below so that it lives until the coroutine ends.
    std::optional<AdmittedSwitch> admittedSwitch;
    // Naming the current root again asks for no new admission. Before the first project
    // m_projectRoot is empty and differs from any path, so that project is asked for too.
    if (remembering && m_projectAdmission && path != m_projectRoot) {
        auto asking = m_lifetime.guard(m_projectAdmission(path));
        const std::optional<bool> admitted = co_await std::move(asking);
        // Filled before the checks that may end the call, so an admission granted to an overtaken
        // request is still given back. The release function is copied because it may have to run
        // after this object is gone.
        if (admitted && *admitted) {
            admittedSwitch.emplace();
            admittedSwitch->release = m_admissionRelease;
            admittedSwitch->path = path;
        }
        if (!admitted || request != m_requestGeneration || !*admitted)
            co_return false;
    }

    // Changes of the old project still waiting for their save are written before it goes.
    if (m_saveTimer.isActive()) {
        // An active timer is the sign of unsaved changes. The save has to finish here, before
        // m_projectRoot and m_view change, because save() reads both.
        m_saveTimer.cancel();
        const std::uint64_t before = m_switchGeneration;
        auto saving = m_lifetime.guard(save());
        if (!co_await std::move(saving) || !isCurrent(before))
            co_return false;
    }

    // From here on, work begun for the old project fails isCurrent. m_projectPath keeps the old
    // path until loading is done, and m_ready tells listeners that a switch is under way.
    const std::uint64_t generation = ++m_switchGeneration;
    m_projectRoot = path;
    // A failed save in the previous project must not stop this one from saving.
    m_canPersist = true;
    m_ready.setValue(false);

    // A project folder that is gone is not brought back as an empty folder by its state.
    auto checkingProject = m_lifetime.guard(m_fileSystem.exists(path));
    const std::optional<bool> projectPresent = co_await std::move(checkingProject);
    if (!projectPresent || !isCurrent(generation))
        co_return false;
    const QString stateFolder = stateFolderOf(path);
    bool hasStateFolder = false;
    if (*projectPresent) {
        auto checkingState = m_lifetime.guard(m_fileSystem.exists(stateFolder));
        const std::optional<bool> statePresent = co_await std::move(checkingState);
        if (!statePresent || !isCurrent(generation))
            co_return false;
        hasStateFolder = *statePresent;
    }
    // A folder that is gone, or a state folder that cannot be created, only turns saving off; the
    // switch itself goes on.
    if (!*projectPresent) {
        m_canPersist = false;
    } else if (!hasStateFolder) {
        auto creating = m_lifetime.guard(m_fileSystem.createDirectory(path, stateFolder));
        const std::optional<Result<void>> created = co_await std::move(creating);
        if (!created || !isCurrent(generation))
            co_return false;
        if (!*created)
            m_canPersist = false;
    }

    // Runs for a missing folder too, since this is what replaces the old project's view state.
    auto loading = m_lifetime.guard(loadFor(generation));
    if (!co_await std::move(loading) || !isCurrent(generation))
        co_return false;
    // A folder that is gone keeps its recent files in memory, as it keeps its view state.
    auto loadingRecent = m_lifetime.guard(m_recentFiles.load(path, *projectPresent));
    if (!co_await std::move(loadingRecent) || !isCurrent(generation))
        co_return false;
    // Path and readiness are set before the event goes out, so a listener that reads them finds
    // the new project fully loaded.
    m_projectPath.setValue(path);
    m_ready.setValue(true);
    m_projectPathChanges.add(path);

    if (remembering && !path.isEmpty()) {
        if (*projectPresent)
            m_projectHistory.open(path);
        else
            m_projectHistory.forget(path);
    }
    if (admittedSwitch)
        admittedSwitch->done = true;
    co_return true;
}

Task<> EditorProjectState::load()
{
    // Reloads under the current generation, so a switch that begins meanwhile makes this load drop
    // its result.
    return loadFor(m_switchGeneration);
}

// Replaces m_view with the stored state, or with a default one when the file is missing, leads
// outside or cannot be used. Problems are logged, not returned, so the caller carries on; an
// overtaken load leaves m_view alone.
Task<> EditorProjectState::loadFor(std::uint64_t generation)
{
    if (!m_projectRoot)
        co_return;
    // An empty root names no folder: there is no state to read (and none to write).
    if (m_projectRoot->isEmpty()) {
        m_view = EditorViewState();
        co_return;
    }
    // A copy, because a switch during an await changes m_projectRoot.
    const QString root = *m_projectRoot;
    auto resolving = m_lifetime.guard(m_fileSystem.resolveInside(root, stateFilePath(root)));
    const std::optional<Result<QString>> file = co_await std::move(resolving);
    if (!file || !isCurrent(generation))
        co_return;
    if (!*file) {
        log().warning(QString(QStringLiteral("state.json is not read: ") + file->error().message));
        m_view = EditorViewState();
        co_return;
    }
    // Checks and reads the resolved path, the one found to be inside the project, rather than the
    // path as first built.
    auto checking = m_lifetime.guard(m_fileSystem.exists(**file));
    const std::optional<bool> present = co_await std::move(checking);
    if (!present || !isCurrent(generation))
        co_return;
    if (!*present) {
        m_view = EditorViewState();
        co_return;
    }
    auto reading = m_lifetime.guard(m_fileSystem.readFile(**file));
    const std::optional<Result<QString>> text = co_await std::move(reading);
    if (!text || !isCurrent(generation))
        co_return;
    // A failed read skips both steps and ends in the same branch as broken JSON or JSON of the
    // wrong shape.
    const Result<EditorViewState> state =
        text->and_then([](const QString& t) { return decodeJson(t); })
            .and_then([&](const Value& json) { return EditorViewState::fromJson(json, root); });
    if (!state) {
        log().warning(QString(QStringLiteral("Corrupted state.json, starting fresh: ") +
                              state.error().message));
        m_view = EditorViewState();
        co_return;
    }
    // Takes a watch instead of one guard around the whole task, because it uses the file system
    // again after each of its own awaits.
    auto keeping = keepPathsInside(m_fileSystem, root, *state, m_lifetime.watch());
    std::optional<EditorViewState> inside = co_await std::move(keeping);
    if (!inside || !isCurrent(generation))
        co_return;
    // Assigned in one step after the last check, so m_view never holds paths that are still
    // unchecked.
    m_view = std::move(*inside);
}

void EditorProjectState::scheduleSave()
{
    if (!m_projectRoot || m_projectRoot->isEmpty() || !m_canPersist)
        return;
    // Until it fires, the active timer also tells setProjectRoot that there are changes to write
    // before a switch.
    m_saveTimer = Timer::singleShot(kSaveQuietTime, [this] { (void)save(); });
}

Task<> EditorProjectState::saveNow()
{
    // Without this the waiting timer would write the same state a second time.
    m_saveTimer.cancel();
    return save();
}

Task<> EditorProjectState::save()
{
    if (!m_projectRoot || m_projectRoot->isEmpty() || !m_canPersist)
        co_return;
    // Generation, root and text are all taken before the first await, so one project's state
    // cannot end up in another's folder.
    const std::uint64_t generation = m_switchGeneration;
    const QString root = *m_projectRoot;
    const Result<QString> text = encodeJson(m_view.toJson(root), JsonStyle::Pretty);
    // A state that cannot be encoded turns saving off until the next switch, just as a failed
    // write does.
    if (!text) {
        m_canPersist = false;
        co_return;
    }
    auto writing = m_lifetime.guard(m_fileSystem.writeFile(root, stateFilePath(root), *text));
    const std::optional<Result<void>> written = co_await std::move(writing);
    // Until the next switch, this project's view state lives in memory only.
    if (written && !*written && isCurrent(generation))
        m_canPersist = false;
}

void EditorProjectState::dispose()
{
    // A save still waiting is dropped, not written; a caller that wants it on disk awaits
    // saveNow() first. Closing the stream also stops listenProjectPath from announcing the open
    // project to new listeners.
    m_saveTimer.cancel();
    m_projectPathChanges.close();
}

// Builds the text of a first state file in which the entry file is selected and is the one open
// tab.
QString EditorProjectState::initialStateJson(const QString& kind,
                                             const std::optional<QString>& configurationName,
                                             const QString& entry)
{
    // "pages/main/home.quorl" expands the empty path and "pages/main", without a separate item for
    // "pages"; "home.quorl" has no slash and expands the empty path alone.
    const qsizetype slash = entry.lastIndexOf(u'/');
    const QString entryFolder = slash > 0 ? entry.first(slash) : QString();
    ValueList expanded{Value(QString())};
    if (!entryFolder.isEmpty())
        expanded.emplace_back(entryFolder);
    // A missing name is written as null, for the selected configuration and the preview source
    // alike.
    const Value configuration = configurationName ? Value(*configurationName) : Value();

    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("expandedPaths"), Value::list(std::move(expanded)));
    map->insert(QStringLiteral("selectedFile"), entry);
    map->insert(QStringLiteral("openTabs"), Value::list({Value(entry)}));
    map->insert(QStringLiteral("activeTabIndex"), 0);
    map->insert(QStringLiteral("scrollTopLines"), Value::map());
    map->insert(QStringLiteral("selectedConfiguration"), configuration);
    map->insert(QStringLiteral("previewSource"), configuration);
    // Any kind other than "website" gets the phone preset.
    map->insert(QStringLiteral("previewPreset"), kind == u"website"
                                                     ? QStringLiteral("Desktop HD")
                                                     : QStringLiteral("iPhone 15 Pro"));
    map->insert(QStringLiteral("previewLandscape"), false);
    map->insert(QStringLiteral("previewBrightness"), QStringLiteral("dark"));
    map->insert(QStringLiteral("previewLocale"), Value());
    map->insert(QStringLiteral("previewCustomWidth"), Value());
    map->insert(QStringLiteral("previewCustomHeight"), Value());
    // Texts, nulls, ints and bools only: encoding cannot fail.
    return encodeJson(Value(map), JsonStyle::Pretty).value_or(QString());
}

QString EditorProjectState::stateFilePath(const QString& root)
{
    return QDir(stateFolderOf(root)).filePath(QStringLiteral("state.json"));
}

bool EditorProjectState::isCurrent(std::uint64_t generation) const
{
    // Tested after an await: a coroutine keeps the number it began with, and a newer switch has
    // raised the member since.
    return generation == m_switchGeneration;
}

} // namespace quorl
