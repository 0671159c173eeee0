/*
 * Keeps the studio frame in step with the window's shell services and sends keys and action
 * strings to where they belong. The state subscribes to the shell controller, the key map and up
 * to four further notifiers; a change in one of them calls setState, and build then reads the
 * services afresh. Key events reach capture() both from the binding's handler and from the shell's
 * own focus node, and it lets them through unless the key map is capturing. What initState
 * registers with the binding and the tool dialogs is taken back in dispose, as those callbacks
 * hold a raw pointer to the state.
 */
#include "ai_ui/shell/ai_app_shell.h"

#include "ai_ui/dialogs/tool_dialogs.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/keys/key_stroke.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/command_palette_view.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "ai_ui/shell/shell_actions.h"
#include "ai_ui/shell/studio_frame_parts.h"

#include "render/action_intents.h"
#include "render/quorl_actions.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "async/subscription.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/shortcuts.h"

#include <optional>

namespace quorl {

namespace {

// The editor's language for the desktop's preferred language: Russian for a Russian one,
// English for anything else.
const EditorLocalizations& localizationsForDesktop()
{
    const QString locale = tk::Binding::current().platformSettings().locale;
    // The prefix test is case-sensitive: "ru" and "ru_RU" both give Russian, while an empty locale
    // gives English.
    return locale.startsWith(u"ru") ? EditorLocalizations::russian()
                                    : EditorLocalizations::english();
}

// Holds what must outlast a rebuild: the subscriptions, the binding registrations, the focus node
// and the palette flag. The services are not copied here but read through view() each time, so a
// replaced services object is used from the next call on.
class AiAppShellState final : public tk::State<AiAppShell> {
public:
    void initState() override
    {
        listen();
        tk::Binding& binding = tk::Binding::current();
        // Read before the listener is added, so that the first metrics change is compared with the
        // desktop's real value and not with the field's light default.
        m_brightness = binding.platformSettings().platformBrightness;
        m_metricsListener = binding.addMetricsListener([this] { metricsChanged(); });
        m_keyHandler =
            binding.addKeyHandler([this](const tk::KeyEvent& event) { return capture(event); });
        // Left until after the frame, so that the chrome's theme controller does not change while
        // this tree is still being built.
        postFrame([this] { services().shell->applyToChromeAmbient(); });
        // The tools' dialogs appear over this shell while it is on screen.
        static std::uint64_t nextOwner = 1;
        // Numbers start at 1 and are not reused, so two shells alive at once own their presenters
        // under different numbers and dispose names just its own.
        m_dialogOwner = nextOwner++;
        // A presenter may ask for a context after this state is gone; the anchor lets it answer
        // null before the state is touched.
        const tk::StateAnchor alive = anchor();
        fillToolDialogPresenters(
            m_dialogOwner,
            [this, alive]() -> tk::BuildContext* { return alive.mounted() ? &context() : nullptr; },
            services().chromeLoader);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // Pointers are compared, not contents: a new route with the same services object keeps its
        // subscriptions as they are.
        if (static_cast<const AiAppShell&>(oldView).props().services != view().props().services)
            listen();
    }

    void dispose() override
    {
        tk::Binding& binding = tk::Binding::current();
        binding.removeMetricsListener(m_metricsListener);
        binding.removeKeyHandler(m_keyHandler);
        releaseToolDialogPresenters(m_dialogOwner);
        // The listeners capture this state, so they are dropped here along with the binding's
        // callbacks.
        m_changes.clear();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const AiAppShell::Props& props = view().props();
        AiShellController& shell = *props.services->shell;
        const QuorlEditorTheme& theme =
            shell.isDarkTheme() ? QuorlEditorTheme::dark() : QuorlEditorTheme::light();
        // The sidebar, the top bar and the screen are each walked whole by Tab, in that order,
        // rather than row by row across all three.
        const auto region = [](tk::ViewPtr child) {
            return tk::make<tk::FocusTraversalGroup>({.child = std::move(child)});
        };
        tk::ViewPtr content = region(tk::make<QuorlActions>(
            {.onAction = [this](const QString& action) { return onContentAction(action); },
             .child = props.screen ? props.screen : tk::make<tk::SizedBox>({})}));
        // A full-screen route keeps this value, the bare screen; otherwise the row below replaces
        // it and holds the same content under the top bar.
        tk::ViewPtr frame = content;
        if (!props.fullscreen) {
            // The label is empty when the palette has no binding, and also during a capture, when
            // the shortcut below is not registered either.
            const QString label = shell.keymap().capturing().isEmpty()
                                      ? shell.keymap().labelFor(u"palette"_qs).value_or(QString())
                                      : QString();
            frame = tk::make<tk::Row>(
                {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                 .children = {region(studioSidebar(props.services, props.route)),
                              tk::make<tk::Expanded>(
                                  {.child = tk::make<tk::Column>(
                                       {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                        .children = {
                                            region(studioTopbar(
                                                props.services, [this] { openPalette(); }, label)),
                                            tk::make<tk::Expanded>({.child = content}),
                                        }})})}});
        }
        std::vector<tk::CallbackShortcut> shortcuts;
        // While a new combination is captured the keys belong to the capture.
        if (shell.keymap().capturing().isEmpty()) {
            // Without a binding no shortcut is made, and the palette stays reachable through the
            // callback given to the top bar.
            if (const std::optional<tk::SingleActivator> palette =
                    shell.keymap().activatorFor(u"palette"_qs))
                shortcuts.push_back({*palette, [this] { openPalette(); }});
        }
        tk::ViewPtr keyed = tk::make<tk::CallbackShortcuts>(
            {.bindings = std::move(shortcuts),
             .child =
                 tk::make<tk::Focus>({.child = tk::make<tk::Container>(
                                          {.color = theme.colors().backgroundPage, .child = frame}),
                                      .focusNode = m_focus,
                                      .autofocus = true,
                                      .onKeyEvent =
                                          [this](tk::FocusNode&, const tk::KeyEvent& event) {
                                              return capture(event) ? tk::KeyEventResult::handled
                                                                    : tk::KeyEventResult::ignored;
                                          },
                                      // It holds the keys for a capture and until a screen takes
                                      // them; Tab passes it by, as it shows nothing of its own.
                                      .skipTraversal = true})});
        // Both scopes go outside the whole frame, so the sidebar and the top bar read the same
        // theme and texts as the screen.
        return EditorThemeScope::wrap(
            theme, tk::make<EditorLocalizationsScope>(
                       {.texts = &localizationsForDesktop(), .child = std::move(keyed)}));
    }

private:
    const AiShellServices& services() const { return *view().props().services; }

    // The shell shows the state of all of them: the native sidebar, top bar and menus rebuild
    // with each.
    void listen()
    {
        const AiShellServices& s = services();
        // The old subscriptions go first; otherwise a call from didUpdateView would leave the
        // shell rebuilding for the previous services too, and twice for a notifier both objects
        // share.
        m_changes.clear();
        const auto rebuild = [this] { setState(); };
        m_changes.push_back(s.shell->addListener(rebuild));
        m_changes.push_back(s.shell->keymap().addListener([this] {
            // A capture takes the keys before any field: the shell itself holds the focus then.
            if (!services().shell->keymap().capturing().isEmpty())
                m_focus->requestFocus();
            // The rebuild matters for captures as well, because build leaves out the palette's
            // shortcut and label while one runs.
            setState();
        }));
        // The casts give the four pointer types one common base, so that a single loop can
        // subscribe to them.
        for (ChangeNotifier* notifier : {static_cast<ChangeNotifier*>(s.notifications.get()),
                                         static_cast<ChangeNotifier*>(s.auth.get()),
                                         static_cast<ChangeNotifier*>(s.workspaces.get()),
                                         static_cast<ChangeNotifier*>(s.billing.get())}) {
            if (notifier)
                m_changes.push_back(notifier->addListener(rebuild));
        }
    }

    void metricsChanged()
    {
        // The listener hears of metrics in general, so the brightness is compared with the last
        // one seen: a change that leaves it light stops here, while light to dark is passed on
        // once.
        const tk::Brightness now = tk::Binding::current().platformSettings().platformBrightness;
        if (now == m_brightness)
            return;
        m_brightness = now;
        services().shell->systemBrightnessChanged();
    }

    // While the key map captures, every key event is the capture's: Escape ends it, a key down
    // becomes the new combination (a key outside the table or AltGr is ignored), the rest is
    // swallowed.
    bool capture(const tk::KeyEvent& event)
    {
        // False hands the event on to others; true consumes it, whether or not it changed the key
        // map.
        if (!mounted())
            return false;
        KeymapController& keymap = services().shell->keymap();
        if (keymap.capturing().isEmpty())
            return false;
        if (event.kind != tk::KeyEventKind::down)
            return true;
        // Tested before a stroke is made, so Escape cannot itself become a combination, even with
        // modifiers held.
        if (event.logical == tk::LogicalKeyboardKey::escape) {
            keymap.cancelCapture();
            return true;
        }
        // A modifier alone is no combination, so the capture waits. For Ctrl then K, the Ctrl down
        // ends here, and the K down goes on to be joined with the held Ctrl read from the keyboard
        // state.
        if (tk::KeyboardState::modifierOfKey(event.physical, event.logical) != 0)
            return true;
        const HeldKeys held = HeldKeys::of(tk::Binding::current().keyboard());
        // When the key gives no stroke the capture stays open for the next key, and the event is
        // still consumed.
        if (const std::optional<KeyStroke> stroke = KeyStroke::fromEvent(event, held))
            keymap.captureStroke(*stroke, localizationsForDesktop().isRussian());
        return true;
    }

    // Gets the strings raised inside the screen, the part that build wraps in QuorlActions. What
    // the shell does not take is invoked again from the shell's own context, which lies above that
    // wrapper, so it does not come back here.
    bool onContentAction(const QString& action)
    {
        if (!mounted())
            return false;
        const AiShellServices& s = services();
        if (handleShellAction({.context = context(),
                               .auth = *s.auth,
                               .shell = *s.shell,
                               .openPalette = [this] { openPalette(); },
                               .notifications = *s.notifications},
                              action))
            return true;
        // Past the shell: the router's scope above navigates, the next screen scope may take it.
        const std::optional<Value> answer = QuorlActionIntent::invoke(context(), action);
        // Only a bool that is true counts as taken; no answer, or a value of another type, gives
        // false.
        return answer && answer->isBool() && answer->toBool();
    }

    void openPalette()
    {
        // The shortcut, the top bar and the screen's actions can all lead here, so the flag keeps
        // a second request from stacking another palette on the first.
        if (!mounted() || m_paletteOpen)
            return;
        const AiShellServices& s = services();
        // Set before the palette is shown, so that a request arriving during that call is refused
        // too.
        m_paletteOpen = true;
        const tk::StateAnchor alive = anchor();
        tk::RouteFuture closed = showCommandPalette(
            context(), {.known = s.shell->knownProjects(),
                        .recent = s.shell->recentProjects(),
                        .russian = localizationsForDesktop().isRussian(),
                        .chromeLoader = s.chromeLoader,
                        .goToRoute = [](const QString& route) { navigateStudio(route); },
                        .openProject = s.openProject,
                        .openFromDisk = s.openFromDisk});
        // The palette can close after this state is gone, so the anchor is asked before the flag
        // is touched. No setState is needed, since build does not read the flag.
        closed.whenCompleted([this, alive](const Value&) {
            if (alive.mounted())
                m_paletteOpen = false;
        });
    }

    std::vector<Subscription> m_changes;
    // Made once and kept across rebuilds, because the Focus view in build and the key map listener
    // must mean the same node: the listener moves the focus to it for a capture.
    tk::FocusNodePtr m_focus =
        std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"studio shell"_qs});
    // This and the next field are the binding's handles, kept because dispose needs them to remove
    // the two callbacks.
    std::uint64_t m_metricsListener = 0;
    std::uint64_t m_keyHandler = 0;
    tk::Brightness m_brightness = tk::Brightness::light;
    bool m_paletteOpen = false;
    std::uint64_t m_dialogOwner = 0;
};

} // namespace

std::unique_ptr<tk::StateBase> AiAppShell::createState() const
{
    return std::make_unique<AiAppShellState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiAppShell)
