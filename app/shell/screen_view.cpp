/*
 * Loads a markup view and shows it, and swaps whole screens when the content generation changes. A
 * QuorlScreenViewState creates a QuorlViewLoader for its path and rebuilds on each state the
 * loader publishes; the loader reads the source, parses it with its imports, warms what the view
 * needs and then reports it as loaded. Loads of one loader run one after another, and closing the
 * loader silences the rest of a running load. ContentGenerationState stands apart from this and
 * rebuilds its child under a new key for each generation.
 */
#include "shell/screen_view.h"

#include "shell/content_hooks.h"
#include "shell/runtime_ambient.h"
#include "shell/window_project.h"

#include "async/serial_turns.h"
#include "common/app_logger.h"
#include "editor_core/content_bundle.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/precache.h"
#include "render/quorl_builder.h"

#include "toolkit/material/progress_indicator.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <exception>

namespace quorl {

// ---- Loading a view

struct QuorlViewLoader::Shared {
    // Set by close and by the destructor and not reset, so a closed loader stays closed. runLoad
    // tests it again after its waits.
    bool closed = false;
    // Queues the loads, so that a reload asked for during a load waits for its end.
    SerialTurns turns;
};

namespace {

// Kept per engine, so each engine can have its own content source.
struct ScreenViewSources {
    std::function<QuorlViewLoader::SourceLoader()> contentViewLoader;
};

const QString kViewNotLoaded = QStringLiteral("View not loaded: ");

} // namespace

QuorlViewLoader::QuorlViewLoader(std::shared_ptr<QuorlViewLoader> parent, QString viewPath,
                                 SourceLoader loader)
    : m_shared(std::make_shared<Shared>())
    , m_parent(std::move(parent))
    , m_viewPath(std::move(viewPath))
    , m_loader(std::move(loader))
{}

QuorlViewLoader::~QuorlViewLoader()
{
    m_shared->closed = true;
}

// The task is dropped on purpose: callers learn the outcome through the state and its change
// listeners.
void QuorlViewLoader::load()
{
    (void)runLoad();
}

void QuorlViewLoader::close()
{
    m_shared->closed = true;
}

void QuorlViewLoader::publish(LoadState state)
{
    // After closing, the last state stays as it was and no listener is called, so a late result
    // cannot reach a view that is gone.
    if (m_shared->closed)
        return;
    m_state = std::move(state);
    m_changes.notifyListeners();
}

// Waits for its turn, reads, parses, warms and publishes. Each step that fails before warming ends
// the load with an error state, and m_root changes only after a successful parse.
Task<> QuorlViewLoader::runLoad()
{
    // The loader lives until its load ends; a closed one only stops yielding states.
    const std::shared_ptr<QuorlViewLoader> self = shared_from_this();
    const std::shared_ptr<Shared> shared = m_shared;
    auto waiting = shared->turns.next();
    // The turn is held until this coroutine returns, which keeps two loads from mixing their
    // changes to m_root and the version.
    const SerialTurns::Turn turn = co_await std::move(waiting);
    // The loader may have been closed while this load was queued.
    if (shared->closed)
        co_return;
    // The version is carried over and m_root is left in place, so a reload keeps the previous view
    // on screen.
    publish({Phase::loading, m_state.version, {}});
    try {
        SourceLoader loader = m_loader;
        if (!loader)
            loader = loadFromAssetsFallback;
        auto reading = loader(m_viewPath);
        const std::optional<QString> text = co_await std::move(reading);
        if (shared->closed)
            co_return;
        if (!text) {
            publish({Phase::error, m_state.version, kViewNotLoaded + m_viewPath});
            co_return;
        }
        QuorlImportParseOptions options;
        // A parent that has no root yet gives null, the same as having no parent.
        options.parent = m_parent ? m_parent->root().get() : nullptr;
        // Imports are read through the same loader as the view itself, so both come from one
        // source. A missing import is passed on as an empty value, not as an error, and the parser
        // decides what it means.
        auto loadImport = [loader](QString path) -> Task<Result<std::optional<QString>>> {
            auto importing = loader(std::move(path));
            std::optional<QString> imported = co_await std::move(importing);
            co_return Result<std::optional<QString>>(std::move(imported));
        };
        auto parsing = QuorlElementParser::asyncFromString(*text, m_viewPath, loadImport, options);
        Result<std::shared_ptr<QuorlRootElement>> parsed = co_await std::move(parsing);
        if (shared->closed)
            co_return;
        if (!parsed) {
            publish({Phase::error, m_state.version, parsed.error().message});
            co_return;
        }
        // Replaced only now, so markup that does not parse leaves the earlier tree untouched.
        m_root = *parsed;
    } catch (const std::exception& e) {
        publish({Phase::error, m_state.version, QString::fromUtf8(e.what())});
        co_return;
    }
    // Warming failures never reach the screen: the load goes on without them.
    std::vector<PrecacheRequest> requests;
    try {
        requests = collectPrecacheRequests(*m_root);
    } catch (const std::exception&) {
        // Drops requests gathered before the exception; the view then loads without warming.
        requests.clear();
    }
    if (!requests.empty()) {
        auto warming = PrecacheCoordinator().warmAll(std::move(requests));
        // Warming is awaited before the loaded state goes out, so listeners hear of the new tree
        // once its resources have been through the coordinator.
        co_await std::move(warming);
    }
    if (shared->closed)
        co_return;
    // Only a finished load raises the version; loading and error states repeat the old one.
    publish({Phase::loaded, m_state.version + 1, {}});
}

Task<std::optional<QString>> QuorlViewLoader::loadFromAssetsFallback(QString viewPath)
{
    // With or without a leading slash the key is the same: "home" and "/home" both end in
    // "/quorl/home.quorl" below the project root.
    if (!viewPath.startsWith(u'/'))
        viewPath.prepend(u'/');
    const QString key =
        RuntimeProjectConfig::kProjectRoot.toString() + u"/quorl" + viewPath + u".quorl";
    const std::shared_ptr<QuorlContentBundle> bundle = QuorlRegister::hooks().contentBundle;
    // No bundle and an unreadable key both give an empty value, which runLoad turns into the "View
    // not loaded" message.
    if (!bundle || !bundle->bundle())
        co_return std::nullopt;
    auto loading = bundle->bundle()->loadString(key);
    Result<QString> text = co_await std::move(loading);
    if (!text)
        co_return std::nullopt;
    LogFacade(QStringLiteral("QuorlViewLoader")).debug(QString(u"Fallback loaded: " + key));
    co_return std::move(*text);
}

void QuorlViewLoader::setContentViewLoader(std::function<SourceLoader()> provider)
{
    // Stores a provider, not a loader: it is asked anew for each view loader, so a changed source
    // applies to views started afterwards.
    EngineContext::require().slot<ScreenViewSources>().contentViewLoader = std::move(provider);
}

// Markup under development wins over the content source. An empty result makes runLoad fall back
// to the bundled assets.
QuorlViewLoader::SourceLoader QuorlViewLoader::chooseSourceLoader()
{
    if (const auto& dev = QuorlRegister::hooks().devViewLoader)
        return dev;
    const ScreenViewSources* sources = EngineContext::require().findSlot<ScreenViewSources>();
    if (sources && sources->contentViewLoader)
        return sources->contentViewLoader();
    return {};
}

// ---- The screen view

namespace {

class QuorlScreenViewState final : public tk::State<QuorlScreenView> {
public:
    void initState() override { startLoader(); }

    void didUpdateView(const tk::View& oldView) override
    {
        // Only another path needs a new loader; other changes keep the tree already loaded.
        if (static_cast<const QuorlScreenView&>(oldView).props().viewPath !=
            view().props().viewPath)
            startLoader();
    }

    void dispose() override
    {
        // The callbacks capture this state, so they are cancelled first. Closing the loader
        // matters because a running load keeps it alive beyond this state.
        m_listening.cancel();
        m_markupChanges.cancel();
        if (m_loader)
            m_loader->close();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // The root is tested before the error phase: when a reload fails, the last good view
        // stays, and the error text shows only if nothing has loaded yet. A null scope stands for
        // the default one.
        if (const std::shared_ptr<QuorlRootElement>& root = m_loader->root())
            return tk::make<QuorlBuilder>({.root = root, .scope = RuntimeAmbient::scope()});
        if (m_loader->state().phase == QuorlViewLoader::Phase::error)
            return tk::make<tk::Center>(
                {.child = tk::make<tk::Text>({.data = m_loader->state().error})});
        return tk::make<tk::Center>({.child = tk::make<tk::CircularProgressIndicator>({})});
    }

    const std::shared_ptr<QuorlViewLoader>& loader() const { return m_loader; }

private:
    void startLoader()
    {
        // Detaches from the old loader before closing it, so its unfinished load can no longer
        // rebuild this view.
        m_listening.cancel();
        if (m_loader)
            m_loader->close();
        // The nearest enclosing screen view supplies the parent loader, whose root is handed to
        // the parser for this view.
        const auto* parent = context().findAncestorState<QuorlScreenViewState>();
        m_loader = std::make_shared<QuorlViewLoader>(parent ? parent->loader() : nullptr,
                                                     view().props().viewPath,
                                                     QuorlViewLoader::chooseSourceLoader());
        // Listening begins before the load, so that no early state is missed.
        m_listening = m_loader->onChange([this] { setState(); });
        m_loader->load();
        // A developer's edit of the interface's markup shows without a restart.
        m_markupChanges.cancel();
        // Reloads through the current loader instead of a new one, so the old tree stays visible
        // until the edited markup has parsed.
        if (const auto& changes = QuorlRegister::hooks().devMarkupChanges)
            m_markupChanges = changes->addListener([this] { m_loader->load(); });
    }

    std::shared_ptr<QuorlViewLoader> m_loader;
    Subscription m_listening;
    Subscription m_markupChanges;
};

class ContentGenerationState final : public tk::State<ContentGenerationView> {
public:
    void initState() override { follow(); }

    void didUpdateView(const tk::View& oldView) override
    {
        // Compares the notifier objects, not their numbers; a new number in the same notifier
        // arrives through the listener.
        if (static_cast<const ContentGenerationView&>(oldView).props().generation !=
            view().props().generation)
            follow();
    }

    void dispose() override { m_listening.cancel(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const ContentGenerationView::Props& props = view().props();
        // Without a notifier the generation counts as 0 and the child is built once under that
        // key.
        const std::int64_t generation = props.generation ? props.generation->value() : 0;
        // The key is what makes a generation a new subtree: going from 3 to 4 changes
        // "quorl/content/3" to "quorl/content/4", so the switcher sees a different child and the
        // views below start afresh.
        auto child = tk::make<tk::KeyedSubtree>(
            {.key = std::make_shared<tk::ValueKey>(
                 Value(u"quorl/content/" + QString::number(generation))),
             .child = props.builder ? props.builder(context, generation) : nullptr});
        return tk::make<tk::AnimatedSwitcher>(
            {.child = std::move(child),
             .duration = props.duration,
             .layoutBuilder = [](const tk::ViewPtr& current,
                                 const std::vector<tk::ViewPtr>& previous) {
                 // Earlier children go first and the current one last, so the new screen lies on
                 // top during the change. All of them fill the same area.
                 std::vector<tk::ViewPtr> children = previous;
                 if (current)
                     children.push_back(current);
                 return tk::make<tk::Stack>({.alignment = tk::Alignment::topLeft(),
                                             .fit = tk::StackFit::expand,
                                             .children = std::move(children)});
             }});
    }

private:
    void follow()
    {
        // Cancelled even when there is no new notifier, so the old one cannot rebuild this view
        // any longer.
        m_listening.cancel();
        if (const auto& generation = view().props().generation)
            m_listening = generation->addListener([this] { setState(); });
    }

    Subscription m_listening;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlScreenView::createState() const
{
    return std::make_unique<QuorlScreenViewState>();
}

std::unique_ptr<tk::StateBase> ContentGenerationView::createState() const
{
    return std::make_unique<ContentGenerationState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlScreenView)
TK_DEFINE_VIEW_FACTORY(quorl::ContentGenerationView)
