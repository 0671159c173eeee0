/*
 * Makes the editor's native panels usable as markup elements: code editor, search results, file
 * outline and status bar. Builders read the parameters, turn callback parameters into functions
 * that hand the markup a map of named arguments, and return a view. The editor and the outline get
 * hosts with state: one owns the editor model and its folder watch from mount to unmount, the
 * other rebuilds when the analysis changes. The EditorStateController found in the context links
 * them: the model attaches to it, and the outline and the welcome page send line jumps and actions
 * to it.
 */
#include "editor_builders/panel_elements.h"

#include "render/quorl_params.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "analyzer/refactoring/component_extractor.h"
#include "code_editor/analyzer_language_services.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/code_editor_widget.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_measurer.h"
#include "code_editor/editor_state_controller.h"
#include "code_editor/file_outline_widget.h"
#include "code_editor/search_results_widget.h"
#include "code_editor/status_bar_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "element_parser/expressions/callback_variable.h"

#include "base/value_map.h"

#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

namespace {

using MarkupCallback =
    std::function<void(std::initializer_list<std::pair<const char16_t*, Value>>)>;

// An empty text counts as a missing one, so a parameter written as '' reaches the views as no
// value instead of as an empty path or filter.
std::optional<QString> nonEmptyText(const QuorlParams& params, const QString& key)
{
    std::optional<QString> text = params.get<QString>(Value(key));
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// ---- CodeEditor

class CodeEditorHost final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Must not be null: the state dereferences it without a check. QuorlCodeEditorBuilder
        // passes the object it made in its constructor.
        std::shared_ptr<const CodeEditorElementServices> services{};
        std::optional<QString> filePath{};
        double fontSize = 13;
        QString fontFamily = QString::fromUtf16(kQuorlCodeFontFamily);
        bool readOnly = false;
        // Each of the four callbacks may be empty, which means the markup gave none; the state
        // tests them before calling.
        MarkupCallback onChanged{};
        MarkupCallback onSave{};
        MarkupCallback onActiveFileChanged{};
        MarkupCallback onFindInFiles{};
    };
    TK_VIEW_CLASS(CodeEditorHost)
    explicit CodeEditorHost(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class CodeEditorHostState final : public tk::State<CodeEditorHost> {
public:
    // The order matters: the watch hub comes before the model that points at it, the model is
    // handed to the services next, and the configured file is opened last, when everything that
    // follows its loading is in place.
    void initState() override
    {
        const CodeEditorElementServices& services = *view().props().services;
        const QString root = services.projectRoot ? services.projectRoot() : QString();
        // Without a watcher or a project root there is nothing to watch, and the model's documents
        // get a null hub.
        if (services.folderWatcher && !root.isEmpty())
            m_watchHub = std::make_shared<DocumentWatchHub>(*services.folderWatcher, root);
        // The documents get a bare pointer to the hub, which m_watchHub owns, so the hub must
        // outlive the model; disposeModel takes care of that order.
        CodeEditorModel::Options options{
            .documents = {.fileSystem = services.fileSystem,
                          .projectRoot = root,
                          .watchHub = m_watchHub.get(),
                          .providers = {.registry = services.registry,
                                        .themeCatalog = services.themeCatalog,
                                        .projectKinds = {},
                                        .fontCatalog = services.fontCatalog,
                                        .assetCatalog = services.assetCatalog,
                                        .planner = ComponentExtractor::shared()}},
            .measurer = std::make_unique<ParagraphLineMeasurer>(
                editorTextStyle(view().props().fontSize, view().props().fontFamily)),
            .readOnly = view().props().readOnly,
            .projectState = services.projectState ? services.projectState() : nullptr,
            .diagnosticsHub = services.diagnosticsHub,
            .mcpService = services.toolSlots,
            .clipboard = [] { return tk::Binding::current().clipboard(); },
            .projectKinds = services.projectKinds,
            // The callbacks as configured when they fire.
            .onChanged =
                [this](const QString& text) { fire(&CodeEditorHost::Props::onChanged, text); },
            .onSave = [this](const QString& text) { fire(&CodeEditorHost::Props::onSave, text); },
            .onActiveFileChanged =
                [this](const QString& path) {
                    // Read from the view at the moment of the call, so a rebuilt element with
                    // another callback needs no new model.
                    if (const auto& callback = view().props().onActiveFileChanged)
                        callback({{u"path", Value(path)}});
                },
            .onFindInFiles =
                [this] {
                    if (const auto& callback = view().props().onFindInFiles)
                        callback({});
                },
        };
        // Works on the options, so it has to run before the next line moves them into the model.
        useAnalyzerLanguageServices(options, services.themeCatalog);
        m_model = std::make_shared<CodeEditorModel>(std::move(options));
        // Both hooks are optional. They run before the first file is opened, so the receiver of
        // the buffers is already attached when that file loads.
        if (services.attachBuffers)
            services.attachBuffers(m_model->openDocuments());
        if (services.handOverContentProvider)
            services.handOverContentProvider(m_model);
        openConfiguredFile();
    }

    void didChangeDependencies() override
    {
        // The model exists by now, because initState runs first. This runs again when the provider
        // in the context changes, which moves the model to the new controller.
        m_model->attachStateController(EditorStateProvider::of(context()));
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // A changed path is the one property that needs work here, since callbacks are read when
        // they fire and build passes the font on. A path that is no longer given leaves the open
        // file alone.
        if (static_cast<const CodeEditorHost&>(oldView).props().filePath != view().props().filePath)
            openConfiguredFile();
    }

    void dispose() override
    {
        // Detached at once, while the rest of the disposal goes on asynchronously, so the
        // controller stops working with a model that is being wound down.
        m_model->attachStateController(nullptr);
        // Pending edits are written; the model lives until that is done.
        std::shared_ptr<CodeEditorModel> model = std::move(m_model);
        (void)disposeModel(std::move(model), std::move(m_watchHub));
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        std::function<tk::ViewPtr(tk::ViewPtr)> welcomePage;
        // The closure holds the model weakly, because it is handed to the widget and a strong
        // pointer could keep the model alive past dispose. Without a markup loader the widget gets
        // an empty function.
        if (auto load = view().props().services->loadChromeMarkup)
            welcomePage = [load, model = std::weak_ptr<CodeEditorModel>(m_model)](
                              tk::ViewPtr nativePage) {
                return editorWelcomePage(load, std::move(nativePage), model);
            };
        return tk::make<CodeEditorWidget>({.model = m_model,
                                           .fontSize = view().props().fontSize,
                                           .fontFamily = view().props().fontFamily,
                                           .welcomePage = std::move(welcomePage)});
    }

private:
    // The watch stays until the documents that use it are released.
    static Task<> disposeModel(std::shared_ptr<CodeEditorModel> model,
                               std::shared_ptr<DocumentWatchHub> watchHub)
    {
        // Both pointers are parameters and so live in the coroutine frame, which lets this finish
        // after the host state is gone.
        auto disposing = model->dispose();
        co_await std::move(disposing);
        // Released by hand, model first, because its documents hold a bare pointer to the hub.
        // Leaving it to the end of the coroutine would make this depend on the order in which
        // parameters are destroyed.
        model.reset();
        watchHub.reset();
    }

    // Serves the callbacks that take a text, chosen by a pointer to the Props member. The member
    // is read from the current view at each call, and an empty callback is skipped. The markup
    // finds the text under the name "text".
    void fire(MarkupCallback CodeEditorHost::Props::*callback, const QString& text)
    {
        if (const MarkupCallback& call = view().props().*callback)
            call({{u"text", Value(text)}});
    }

    void openConfiguredFile()
    {
        // Does nothing without a path. The result of the load is dropped, so the caller neither
        // waits for it nor learns of a failure.
        if (const std::optional<QString>& path = view().props().filePath)
            (void)m_model->loadFile(*path);
    }

    // Null without a folder watcher or project root. It is declared before the model so that, if
    // both are still held at destruction, the model goes first.
    std::shared_ptr<DocumentWatchHub> m_watchHub;
    // Set in initState and moved out in dispose; no method may use it after that.
    std::shared_ptr<CodeEditorModel> m_model;
};

std::unique_ptr<tk::StateBase> CodeEditorHost::createState() const
{
    return std::make_unique<CodeEditorHostState>();
}

// ---- FileOutline

class FileOutlineHost final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // May be null: the outline then shows no analysis and listens to nothing.
        std::shared_ptr<AnalysisNotifier> analysis{};
    };
    TK_VIEW_CLASS(FileOutlineHost)
    explicit FileOutlineHost(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class FileOutlineHostState final : public tk::State<FileOutlineHost> {
public:
    void initState() override { listen(); }
    void didUpdateView(const tk::View& oldView) override
    {
        // Compares the notifiers, not their values. A new value in the same notifier arrives
        // through the listener, so subscribing again is needed only for another notifier.
        if (static_cast<const FileOutlineHost&>(oldView).props().analysis !=
            view().props().analysis)
            listen();
    }
    void dispose() override { m_listening.cancel(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        EditorStateController* controller = EditorStateProvider::of(context);
        const auto& analysis = view().props().analysis;
        // The listener only asks for a rebuild; the current analysis is read here. The controller
        // is looked up on each build, and selecting a line without one does nothing.
        return tk::make<FileOutlineWidget>({.analysis = analysis ? analysis->value() : nullptr,
                                            .onSelectLine = [controller](int line) {
                                                if (controller)
                                                    controller->goToOutlineLine(line);
                                            }});
    }

private:
    // Used at mount and after a change of notifier. The old subscription is cancelled first, so a
    // replaced notifier can no longer rebuild this state, and a null notifier leaves no
    // subscription at all.
    void listen()
    {
        m_listening.cancel();
        if (const auto& analysis = view().props().analysis)
            m_listening = analysis->addListener([this] { setState(); });
    }

    Subscription m_listening;
};

std::unique_ptr<tk::StateBase> FileOutlineHost::createState() const
{
    return std::make_unique<FileOutlineHostState>();
}

// The editor theme's text colours and its focus ground as the welcome screen reads them:
// "#AARRGGBB" by token name, so a translucent token keeps its alpha.
Value welcomeColors(const QuorlColors& palette)
{
    // Padded with zeros to eight digits, since a low alpha has leading zeros that must not get
    // lost: 0x00FF8000 becomes "#00ff8000", where an unpadded number would give the six digits
    // "#ff8000" and lose the alpha.
    const auto text = [](tk::Color color) {
        return Value(u"#%1"_qs.arg(color.value(), 8, 16, QLatin1Char('0')));
    };
    auto colors = std::make_shared<ValueMap>();
    colors->insert(Value(u"textPrimary"_qs), text(palette.textPrimary));
    colors->insert(Value(u"textSecondary"_qs), text(palette.textSecondary));
    colors->insert(Value(u"textMuted"_qs), text(palette.textMuted));
    colors->insert(Value(u"focus"_qs), text(palette.shadowFocus));
    return Value(std::move(colors));
}

// The recent files as the welcome screen reads them, newest first: each a map of "path"
// (project-relative, what "editor:open-recent:" takes), "name" and "folder" ("" at the root).
Value welcomeRecentFiles(const QStringList& files)
{
    // Keeps the order of the given list, so newest first holds only if the list comes that way. An
    // empty list gives an empty list value.
    ValueList rows;
    for (const QString& relative : files) {
        // Splits at the last slash: "lib/screens/home.quorl" gives the name "home.quorl" and the
        // folder "lib/screens". In "main.quorl" the search gives -1, so the whole path is the name
        // and the folder is empty.
        const qsizetype slash = relative.lastIndexOf(u'/');
        auto row = std::make_shared<ValueMap>();
        row->insert(Value(u"path"_qs), Value(relative));
        row->insert(Value(u"name"_qs), Value(slash < 0 ? relative : relative.mid(slash + 1)));
        row->insert(Value(u"folder"_qs), Value(slash < 0 ? QString() : relative.first(slash)));
        rows.emplace_back(std::move(row));
    }
    return Value::list(std::move(rows));
}

} // namespace

// The page is built inside a Builder, so language, colours and editor state are looked up where
// the page is shown and read again on each rebuild. The editor may be gone at any time: the page
// then lists no recent files, and a tap on one opens nothing.
tk::ViewPtr
editorWelcomePage(std::function<Task<std::optional<QString>>(QString key)> loadChromeMarkup,
                  tk::ViewPtr nativePage, std::weak_ptr<CodeEditorModel> editor)
{
    // The screen speaks the interface's language, given as "language" ("en", "ru"), and draws in
    // the editor's colours, given as "colors": every window with an editor has those, not every
    // one has the studio's theme.
    return tk::make<tk::Builder>({.builder = [loadChromeMarkup, nativePage, editor](
                                                 tk::BuildContext& context) -> tk::ViewPtr {
        const QString language = EditorLocalizations::of(context).localeName();
        // The editor here is a native one, not the markup's EditorState element: the screen's
        // "editor:" actions go to the editor state above it.
        EditorStateController* editorState = EditorStateProvider::of(context);
        // Locked for this read alone. The action handler locks again, as the model may be gone by
        // the time of a tap.
        const std::shared_ptr<CodeEditorModel> model = editor.lock();
        // The list goes into the surface's key as well as into its variables. Language "en" with
        // files a and b gives a key of "editor-welcome:en", a and b on separate lines, so opening
        // a further file or switching the language changes the key and loads the document anew.
        const QStringList recent = model ? model->recentFiles() : QStringList();
        // The variables are read when the document loads: another list is another surface.
        // Tab walks the page in its document's order, as one unit among the window's panes:
        // in the window's reading order a pane as tall as the page beside it would put the page
        // in one band with it, sorted by left edges.
        return tk::make<tk::FocusTraversalGroup>(
            {.policy = std::make_shared<tk::WidgetOrderTraversalPolicy>(),
             .child = tk::make<ChromeSurface>(
            {.key = tk::valueKey(Value(u"editor-welcome:"_qs + language + u'\n' +
                                       recent.join(u'\n'))),
             .load =
                 [loadChromeMarkup] {
                     return loadChromeMarkup(u"chrome/components/editor_empty"_qs);
                 },
             .fallback = [nativePage](tk::BuildContext&) { return nativePage; },
             .path = u"chrome/components/editor_empty.quorl"_qs,
             .importLoader = [loadChromeMarkup](QString path) { return loadChromeMarkup(path); },
             .variables = {{u"language"_qs, Value(language)},
                           {u"colors"_qs, welcomeColors(QuorlEditorTheme::of(context).colors())},
                           {u"recentFiles"_qs, welcomeRecentFiles(recent)}},
             .onAction =
                 [editorState, editor](const QString& action) {
                     // Recent files go straight to the editor that shows this page, not through
                     // the state controller. "editor:open-recent:lib/a.quorl" opens "lib/a.quorl",
                     // the path that welcomeRecentFiles put in the row.
                     static const QString openRecent = u"editor:open-recent:"_qs;
                     if (action.startsWith(openRecent)) {
                         if (const std::shared_ptr<CodeEditorModel> model = editor.lock())
                             (void)model->openRecentFile(action.mid(openRecent.size()));
                         // Handled even when the editor is gone, so the text is not offered to the
                         // state controller.
                         return true;
                     }
                     // Other texts get the controller's own answer, or false when there is no
                     // controller.
                     return editorState && editorState->handleAction(action);
                 }})});
    }});
}

// Turns a callback parameter into a plain function. A parameter without a callback gives an empty
// function, and the callers rely on that to tell whether the markup listens.
MarkupCallback markupCallbackOf(const QuorlParams& params, const QString& key)
{
    std::shared_ptr<QuorlCallbackVariable> callback = params.getCallbackVariable(Value(key));
    if (!callback)
        return {};
    // The closure shares ownership of the callback variable, so it can be called after the params
    // object is gone.
    return [callback](std::initializer_list<std::pair<const char16_t*, Value>> arguments) {
        // A new map for each call, because the callback receives it by shared pointer. The pairs
        // "path" and "line" become two entries, and a call with {} passes an empty map.
        auto map = std::make_shared<ValueMap>();
        for (const auto& [name, value] : arguments)
            map->insert(Value(QString::fromUtf16(name)), value);
        (void)callback->call(map);
    };
}

// The services move into one shared, constant object. Each host built gets the same pointer, so a
// build copies none of them and a host can outlive the builder.
QuorlCodeEditorBuilder::QuorlCodeEditorBuilder(CodeEditorElementServices services)
    : QuorlWidgetBuilder(u"CodeEditor"_qs)
    , m_services(std::make_shared<const CodeEditorElementServices>(std::move(services)))
{}

tk::ViewPtr QuorlCodeEditorBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    // The font defaults repeat those of CodeEditorHost::Props; since the fields are set here in
    // any case, a default changed only there would have no effect on the element.
    return tk::make<CodeEditorHost>(
        {.key = params->getWidgetKey(),
         .services = m_services,
         .filePath = nonEmptyText(*params, u"filePath"_qs),
         .fontSize = params->getValue<double>(Value(u"fontSize"_qs), 13.0),
         .fontFamily = params->getValue<QString>(Value(u"fontFamily"_qs),
                                                 QString::fromUtf16(kQuorlCodeFontFamily)),
         .readOnly = params->getValue<bool>(Value(u"readOnly"_qs), false),
         .onChanged = markupCallbackOf(*params, u"onChanged"_qs),
         .onSave = markupCallbackOf(*params, u"onSave"_qs),
         .onActiveFileChanged = markupCallbackOf(*params, u"onActiveFileChanged"_qs),
         .onFindInFiles = markupCallbackOf(*params, u"onFindInFiles"_qs)});
}

QuorlSearchResultsBuilder::QuorlSearchResultsBuilder()
    : QuorlWidgetBuilder(u"SearchResults"_qs)
{}

tk::ViewPtr QuorlSearchResultsBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const MarkupCallback selected = markupCallbackOf(*params, u"onResultSelected"_qs);
    const MarkupCallback close = markupCallbackOf(*params, u"onClose"_qs);
    // An absent callback is passed on as a null function and not as a wrapper that does nothing,
    // so the widget can tell that nobody listens.
    return tk::make<SearchResultsWidget>(
        {.key = params->getWidgetKey(),
         .rootPath = nonEmptyText(*params, u"rootPath"_qs),
         .filter = nonEmptyText(*params, u"filter"_qs),
         .onResultSelected =
             selected ? std::function<void(const QString&, int)>(
                            [selected](const QString& path, int line) {
                                selected({{u"path", Value(path)}, {u"line", Value(line)}});
                            })
                      : nullptr,
         .onClose = close ? std::function<void()>([close] { close({}); }) : nullptr});
}

QuorlFileOutlineBuilder::QuorlFileOutlineBuilder(std::shared_ptr<AnalysisNotifier> analysis)
    : QuorlWidgetBuilder(u"FileOutline"_qs)
    , m_analysis(std::move(analysis))
{}

tk::ViewPtr QuorlFileOutlineBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    // Passes the notifier itself, not its present value: the host does the listening, so a new
    // analysis reaches the outline without the markup being built again.
    return tk::make<FileOutlineHost>({.key = params->getWidgetKey(), .analysis = m_analysis});
}

// Without build info the bar gets neither a version nor a build number.
QuorlStatusBarBuilder::QuorlStatusBarBuilder(std::optional<ApplicationBuildInfo> build)
    : QuorlWidgetBuilder(u"StatusBar"_qs)
    , m_build(std::move(build))
{}

tk::ViewPtr QuorlStatusBarBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    // The markup's integers are 64 bits wide and are narrowed to int here. Missing numbers become
    // 0 and a missing isDirty false, while a missing fileName stays absent instead of turning into
    // empty text.
    return tk::make<StatusBarWidget>(
        {.key = params->getWidgetKey(),
         .line = int(params->getValue<std::int64_t>(Value(u"line"_qs), 0)),
         .column = int(params->getValue<std::int64_t>(Value(u"column"_qs), 0)),
         .fileName = params->get<QString>(Value(u"fileName"_qs)),
         .dirty = params->getValue<bool>(Value(u"isDirty"_qs), false),
         .errorCount = int(params->getValue<std::int64_t>(Value(u"errorCount"_qs), 0)),
         .warningCount = int(params->getValue<std::int64_t>(Value(u"warningCount"_qs), 0)),
         .version = m_build ? std::optional<QString>(m_build->version) : std::nullopt,
         .buildNumber = m_build ? std::optional<QString>(m_build->buildNumber) : std::nullopt});
}

} // namespace quorl
