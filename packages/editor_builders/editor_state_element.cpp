/*
 * Gives a subtree its own editor controller and routes keys and action texts to it. From the
 * outside in, the host builds the controller's provider, an action handler, the shortcuts and a
 * focus node around the child. Shortcuts call the controller directly, while action texts are
 * offered to it first and then to the enclosing action views. When the controller reports an
 * opened folder, the host passes it to the window and then to the screen's callback.
 */
#include "editor_builders/editor_state_element.h"

#include "editor_builders/panel_elements.h"

#include "render/action_intents.h"
#include "render/quorl_params.h"
#include "render/values/shortcut_parsers.h"

#include "code_editor/editor_state_controller.h"

#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/shortcuts.h"

#include <QRegularExpression>

namespace quorl {

namespace {

using MarkupCallback =
    std::function<void(std::initializer_list<std::pair<const char16_t*, Value>>)>;

class EditorStateHost final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const EditorStateElementServices> services{};
        MarkupCallback onOpenFolder{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(EditorStateHost)
    explicit EditorStateHost(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EditorStateHostState final : public tk::State<EditorStateHost> {
public:
    // Runs once per mounted state, so the controller and its open tabs survive rebuilds. The
    // analysis notifier and the folder dialog are taken here and not read again, unlike the key
    // bindings and the project root setter, which are read from the current view at each use.
    void initState() override
    {
        const EditorStateElementServices& services = *view().props().services;
        EditorStateController::Options options;
        options.analysis = services.analysis;
        // Capturing this is sound because the state owns the controller and destroys it in
        // dispose.
        options.onFolderOpened = [this](const QString& folder) { folderOpened(folder); };
        options.pickDirectory = services.pickDirectory;
        m_controller = std::make_unique<EditorStateController>(std::move(options));
    }

    // Leaves the pointer null, which is why the shortcut callbacks and handle test it before use.
    void dispose() override { m_controller.reset(); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // An element without a child still gets an empty box, so that the focus node has something
        // to wrap.
        tk::ViewPtr child = view().props().child ? view().props().child : tk::SizedBox::shrink();
        tk::ViewPtr focused = tk::make<tk::Focus>({.child = std::move(child), .autofocus = true});
        auto shortcuts =
            tk::make<tk::CallbackShortcuts>({.bindings = shortcutBindings(), .child = focused});
        auto actions = tk::make<tk::Actions>(
            {.actions = {tk::bindAction<QuorlActionIntent>(
                 [this](const QuorlActionIntent& intent) -> std::optional<Value> {
                     // The boolean travels as a Value, so that handle of an enclosing EditorState,
                     // or another invoker, can read whether the action was taken.
                     return Value(handle(intent.action()));
                 })},
             .child = std::move(shortcuts)});
        // The provider gets a plain pointer; ownership stays with this state. It is outermost, so
        // everything below can find the controller.
        return tk::make<EditorStateProvider>(
            {.controller = m_controller.get(), .child = std::move(actions)});
    }

    EditorStateController* controller() const { return m_controller.get(); }

private:
    // The keymap's first binding of each command, as an activator; "mod" is Control.
    std::vector<tk::CallbackShortcut> shortcutBindings()
    {
        // Computed anew at each build, so a changed keymap takes effect only when the element
        // builds again.
        std::vector<tk::CallbackShortcut> bindings;
        const auto& keyBindings = view().props().services->keyBindings;
        if (!keyBindings)
            return bindings;
        const std::vector<std::pair<QString, QString>> keymap = keyBindings();
        const std::pair<const char16_t*, std::function<void()>> commands[] = {
            {u"closeTab",
             [this] {
                 if (m_controller)
                     m_controller->closeCurrentTab();
             }},
            {u"openFolder",
             [this] {
                 if (m_controller)
                     (void)m_controller->openFolder();
             }},
            // The chat is the studio's; inside this element the shortcut does nothing.
            {u"toggleChat", [] {}},
        };
        // The command table sets the order of the bindings, whatever the order of the keymap.
        for (const auto& [command, run] : commands) {
            for (const auto& [id, stroke] : keymap) {
                if (id != command)
                    continue;
                QString text = stroke;
                // Replaces whole words in any letter case: "mod+w" and "Mod+w" both become
                // "ctrl+w", while a longer word that merely contains "mod" is kept.
                text.replace(QRegularExpression(u"(?i)\\bmod\\b"_qs), u"ctrl"_qs);
                if (const std::optional<tk::SingleActivator> activator =
                        QuorlValueParser::parseShortcut(text))
                    bindings.push_back({*activator, run});
                // Stops at the first entry for the command even if its stroke could not be read,
                // so a later, readable entry for the same command is not tried.
                break;
            }
        }
        return bindings;
    }

    bool handle(const QString& action)
    {
        if (m_controller && m_controller->handleAction(action))
            return true;
        // Not the controller's: on to the action views around this element.
        if (!mounted())
            return false;
        // Starts from this element's own context, which lies above the Actions view made in build,
        // so the text goes outward and does not return to this handler.
        const std::optional<Value> answer = QuorlActionIntent::invoke(context(), action);
        // No answer, or one that is not a boolean, counts as not handled.
        return answer && answer->isBool() && answer->toBool();
    }

    // The project root is set before the screen's callback runs, so that callback can already rely
    // on the new root. An empty path does neither.
    void folderOpened(const QString& folder)
    {
        if (folder.isEmpty())
            return;
        if (const auto& setRoot = view().props().services->setProjectRoot)
            setRoot(folder);
        if (const MarkupCallback& callback = view().props().onOpenFolder)
            callback({{u"path", Value(folder)}});
    }

    // Null before initState and after dispose.
    std::unique_ptr<EditorStateController> m_controller;
};

std::unique_ptr<tk::StateBase> EditorStateHost::createState() const
{
    return std::make_unique<EditorStateHostState>();
}

} // namespace

QuorlEditorStateBuilder::QuorlEditorStateBuilder(EditorStateElementServices services)
    : QuorlWidgetBuilder(u"EditorState"_qs)
    , m_services(std::make_shared<const EditorStateElementServices>(std::move(services)))
{}

tk::ViewPtr QuorlEditorStateBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    return tk::make<EditorStateHost>({.key = params->getWidgetKey(),
                                      .services = m_services,
                                      .onOpenFolder = markupCallbackOf(*params, u"onOpenFolder"_qs),
                                      .child = child});
}

} // namespace quorl
