/*
 * Passes requests to the one code editor attached at a time, through the handlers that editor
 * supplied. A request whose handler is unset is dropped, except a file's view name, which waits in
 * a map until it is taken. Opening a folder needs no attached editor, as it runs on the callbacks
 * in the options. The provider at the end hands the controller to the views below it and turns its
 * notifications into rebuilds.
 */
#include "code_editor/editor_state_controller.h"

#include "editor_core/file_picker.h"

#include "toolkit/widgets/inherited.h"

namespace quorl {

EditorStateController::EditorStateController()
    : EditorStateController(Options{})
{}

EditorStateController::EditorStateController(Options options)
    : m_options(std::move(options))
{
    // Readers of the options then find a notifier holding null instead of a null pointer.
    if (!m_options.analysis)
        m_options.analysis = std::make_shared<ValueNotifier<AnalysisRef>>(nullptr);
    if (!m_options.pickDirectory)
        m_options.pickDirectory = [] { return pickDirectory(); };
}

EditorStateController::~EditorStateController()
{
    if (m_attached && m_detached)
        m_detached();
}

std::optional<FileEntry> EditorStateController::scannedTree() const
{
    // Nothing is cached here: each call runs the scanner again.
    if (!m_directoryScanner)
        return std::nullopt;
    return m_directoryScanner();
}

// ---- Attaching a code editor

void EditorStateController::attach(Handlers handlers, std::function<void()> detached)
{
    // One editor at a time: the one attached before hears that it no longer is, so that it
    // neither keeps a pointer here nor, when it goes, detaches the new one.
    if (std::function<void()> previous = std::exchange(m_detached, {}); m_attached && previous)
        previous();
    // Stored only after the previous editor was told: if its callback calls detach(), handlers set
    // earlier would be wiped along with the old ones.
    m_handlers = std::move(handlers);
    m_detached = std::move(detached);
    m_attached = true;
}

void EditorStateController::detach()
{
    // The detached callback is dropped without being called, since here the editor leaves by
    // itself. View names still waiting are kept.
    m_handlers = {};
    m_detached = {};
    m_attached = false;
}

std::map<QString, QString> EditorStateController::takePendingViews()
{
    // Leaves an empty map behind, so a waiting name is handed out once.
    return std::exchange(m_pendingViews, {});
}

// ---- Requests

bool EditorStateController::handleAction(const QString& action)
{
    // The result says whether the action is known here, not whether a tab closed or a folder was
    // chosen.
    if (action == u"editor:close-tab") {
        closeCurrentTab();
        return true;
    }
    if (action == u"editor:open-folder") {
        (void)openFolder();
        return true;
    }
    return false;
}

void EditorStateController::closeCurrentTab()
{
    if (m_handlers.closeTab)
        m_handlers.closeTab();
}

Task<> EditorStateController::openFolder()
{
    // A custom opener replaces the whole flow below: neither the picker, onFolderOpened nor the
    // notification runs after it.
    if (m_options.onOpenFolder) {
        auto opening = m_options.onOpenFolder();
        co_await std::move(opening);
        co_return;
    }
    auto picking = m_lifetime.guard(m_options.pickDirectory());
    const std::optional<Result<std::optional<QString>>> picked = co_await std::move(picking);
    // Unwraps one layer per test, so the order matters: the guard's optional, the Result, the
    // optional path, then its text. When the guard gives nothing, the return comes before any
    // member is touched.
    if (!picked || !*picked || !**picked || (**picked)->isEmpty())
        co_return;
    if (m_options.onFolderOpened)
        m_options.onFolderOpened(***picked);
    notifyListeners();
}

void EditorStateController::openFileInView(const QString& path, const QString& viewName)
{
    // A second request for the same path overwrites the name that waits.
    if (m_handlers.openFileInView)
        m_handlers.openFileInView(path, viewName);
    else
        m_pendingViews[path] = viewName;
}

void EditorStateController::notifyFileRenamed(const QString& oldPath, const QString& newPath)
{
    if (m_handlers.fileRenamed)
        m_handlers.fileRenamed(oldPath, newPath);
}

void EditorStateController::notifyFileDeleted(const QString& path)
{
    if (m_handlers.fileDeleted)
        m_handlers.fileDeleted(path);
}

void EditorStateController::openFileAtLine(const QString& path, int line)
{
    if (m_handlers.openFileAtLine)
        m_handlers.openFileAtLine(path, line);
}

void EditorStateController::revealInFile(const QString& path, const QString& snippet)
{
    if (m_handlers.revealInFile)
        m_handlers.revealInFile(path, snippet);
}

void EditorStateController::goToOutlineLine(int zeroBasedLine)
{
    goToLine(zeroBasedLine + 1);
}

void EditorStateController::goToLine(int line)
{
    if (m_handlers.goToLine)
        m_handlers.goToLine(line);
}

void EditorStateController::executeCommand(const QString& commandId)
{
    if (m_handlers.executeCommand)
        m_handlers.executeCommand(commandId);
}

// ---- The provider

namespace {

class EditorStateScope final : public tk::InheritedView {
public:
    struct Props {
        EditorStateController* controller = nullptr;
        // Changes whenever the controller notifies, so that dependants rebuild.
        std::uint64_t generation = 0;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(EditorStateScope)
    explicit EditorStateScope(Props props)
        : tk::InheritedView(nullptr, props.child)
        , m_controller(props.controller)
        , m_generation(props.generation)
    {}
    [[nodiscard]] EditorStateController* controller() const { return m_controller; }
    bool updateShouldNotify(const tk::InheritedView& oldView) const override
    {
        const auto& old = static_cast<const EditorStateScope&>(oldView);
        // The controller pointer stays the same when its state changes, so the generation has to
        // show it: 4 against 5 notifies, 4 against 4 does not.
        return old.m_controller != m_controller || old.m_generation != m_generation;
    }

private:
    EditorStateController* m_controller;
    std::uint64_t m_generation;
};

class EditorStateProviderState final : public tk::State<EditorStateProvider> {
public:
    void initState() override { listen(); }
    void didUpdateView(const tk::View& old) override
    {
        // A rebuild with the same controller keeps the running subscription.
        if (static_cast<const EditorStateProvider&>(old).props().controller !=
            view().props().controller)
            listen();
    }
    // The listener captures this state, so it must not outlive it.
    void dispose() override { m_listening.cancel(); }
    tk::ViewPtr build(tk::BuildContext&) override
    {
        return tk::make<EditorStateScope>({.controller = view().props().controller,
                                           .generation = m_generation,
                                           .child = view().props().child});
    }

private:
    void listen()
    {
        // Cancelled before the null check, so that changing to no controller also ends the old
        // subscription.
        m_listening.cancel();
        if (EditorStateController* controller = view().props().controller)
            m_listening = controller->addListener([this] {
                // Raised before the rebuild is requested, because build() copies it into the new
                // scope.
                ++m_generation;
                setState();
            });
    }

    Subscription m_listening;
    std::uint64_t m_generation = 0;
};

} // namespace

std::unique_ptr<tk::StateBase> EditorStateProvider::createState() const
{
    return std::make_unique<EditorStateProviderState>();
}

EditorStateController* EditorStateProvider::of(tk::BuildContext& context)
{
    // Null when no scope is found, and also when the provider itself holds no controller.
    const auto* scope = context.dependOn<EditorStateScope>();
    return scope ? scope->controller() : nullptr;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::EditorStateProvider)
