/*
 * Shows the tool dialogs through one shared path: a show function publishes its view in the
 * engine's slots, describes the dialog in a DialogSpec, awaits showToolDialog, and clears the
 * slots again. showToolDialog wraps a chrome document in a modal route, with nativeBody as its
 * fallback. Action strings from the document run through ToolDialogPress, or through a closure
 * over the dialog's own context when there is no press entry; both close on closing actions and
 * then pass the action to the view. The presenters installed for a shell lead into the same show
 * functions after checking that the shell still has a context.
 */
#include "ai_ui/dialogs/tool_dialogs.h"

#include "ai_ui/chrome/chrome_surface.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "engine/engine_context.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

// What differs between the dialogs of the family.
struct DialogSpec {
    // Goes to the loader unchanged, while the surface's path gets a suffix: "chrome/cutout" is
    // loaded under that key and has the path "chrome/cutout.quorl".
    QString key;
    // The native body's lines above its button.
    QStringList lines;
    QString buttonText;
    // Also serves as the button's widget key, so changing the string changes how the button is
    // identified in the widget tree.
    QString buttonAction;
    // Hands an action to the view.
    std::function<void(const QString&)> toView;
    // Only decides whether an action closes the dialog; the action goes to the view either way.
    // The native button does not ask it and closes on its own.
    std::function<bool(const QString&)> closesOn;
    // Where the press entry is published; none for voice casting, which closes on the dialog's
    // own context and has no press entry.
    DialogPress* pressSlot = nullptr;
};

// Stacks the lines and the button with gaps of 12. The two lines of image generation give text,
// gap, text, gap, button: five children.
tk::ViewPtr nativeBody(tk::BuildContext& context, const DialogSpec& spec)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    std::vector<tk::ViewPtr> column;
    for (int i = 0; i < spec.lines.size(); ++i) {
        if (i > 0)
            column.push_back(tk::make<tk::SizedBox>({.height = 12}));
        // Only the first line is cut, after four text lines, because it can hold free text such as
        // the whole prompt; later lines have no limit.
        column.push_back(
            tk::make<tk::Text>({.data = spec.lines[i],
                                .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13},
                                .overflow = tk::TextOverflow::ellipsis,
                                .maxLines = i == 0 ? std::optional(4) : std::nullopt}));
    }
    column.push_back(tk::make<tk::SizedBox>({.height = 12}));
    // The navigator is looked up from this context at the tap, not during the build. If none is
    // found then, the view still gets the action and nothing is popped.
    tk::BuildContext* at = &context;
    // Copied, because the tap handler outlives this call and must not refer back to the spec
    // parameter.
    const auto toView = spec.toView;
    const QString action = spec.buttonAction;
    column.push_back(tk::make<tk::Align>(
        {.alignment = tk::Alignment{1, 0},
         .child = tk::make<tk::GestureDetector>(
             {.key = tk::valueKey(Value(spec.buttonAction)),
              .child = tk::make<tk::Container>(
                  {.padding = tk::EdgeInsets::symmetric(14, 8),
                   .decoration = std::make_shared<tk::BoxDecoration>(
                       tk::BoxDecoration::Props{.color = colors.backgroundElevated,
                                                .borderRadius = tk::BorderRadius::circular(8)}),
                   .child = tk::make<tk::Text>(
                       {.data = spec.buttonText,
                        .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13}})}),
              .behavior = tk::HitTestBehavior::opaque,
              // The view hears the button first; the dialog closes without waiting for it.
              .onTap = [toView, action, at] {
                  toView(action);
                  if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(*at))
                      navigator->pop();
              }})}));
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(20),
         .color = colors.backgroundSurface,
         .width = 420,
         .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                        .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                        .children = std::move(column)})});
}

Task<> showToolDialog(tk::BuildContext& context, ChromeMarkupLoader loader, DialogSpec spec)
{
    // Can be null. In that case no press entry is made, and the dialog takes the same path as one
    // without a press slot.
    tk::NavigatorState* root = tk::Navigator::maybeOf(context, true);
    // The outer pointer always exists and the inner one stays null without a press entry; the
    // builder tests the inner one to choose its action path.
    auto press = std::make_shared<std::shared_ptr<ToolDialogPress>>();
    if (spec.pressSlot && root) {
        // The slot pointer and the callbacks are taken from the spec here, before it is moved into
        // shared storage below. The callbacks are copied, since the builder still needs them.
        DialogPress* slot = spec.pressSlot;
        // The press entry can be called from outside the dialog, when the navigator may already be
        // gone. The anchor is asked before the raw pointer is used.
        const tk::StateAnchor navigatorAlive = root->anchor();
        *press = std::make_shared<ToolDialogPress>(
            spec.closesOn,
            [root, navigatorAlive] {
                if (navigatorAlive.mounted())
                    root->pop();
            },
            spec.toView);
        *slot = [entry = *press](const QString& action) { return entry->press(action); };
    }
    // One immutable spec shared by the builder, the fallback and the action closure, so it lives
    // as long as the last of them, however often the dialog is rebuilt.
    const auto shared = std::make_shared<const DialogSpec>(std::move(spec));
    // The dialog opens in the overlay, above the opener's scopes: it takes its language along.
    const EditorLocalizations* texts = &EditorLocalizations::of(context);
    // Can run more than once. The press entry is made outside it, so a rebuild does not reset the
    // record that the dialog has already closed.
    const auto builder = [shared, press, loader, texts](tk::BuildContext& dialogContext) {
        tk::BuildContext* at = &dialogContext;
        std::function<bool(const QString&)> onAction;
        if (*press) {
            onAction = [press](const QString& action) { return (*press)->press(action); };
        } else {
            // Voice casting: its closing actions close on the dialog's own navigator.
            onAction = [shared, at](const QString& action) {
                if (shared->closesOn(action)) {
                    if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(*at))
                        navigator->pop();
                }
                // Reached for closing actions too: "voicecast:accept" first pops the dialog and
                // then arrives at the view, which does the accepting.
                shared->toView(action);
                return true;
            };
        }
        return tk::make<EditorLocalizationsScope>(
            {.texts = texts,
             .child = tk::make<tk::Center>(
                 {.child = tk::make<ChromeSurface>(
                      {.load = [loader, key = shared->key]() -> Task<std::optional<QString>> {
                           // The loader may be empty; the document then counts as absent instead
                           // of an empty function being called.
                           if (!loader)
                               co_return std::nullopt;
                           auto loading = loader(key);
                           co_return co_await std::move(loading);
                       },
                       .fallback = [shared](tk::BuildContext& c) { return nativeBody(c, *shared); },
                       .path = shared->key + u".quorl"_qs,
                       .importLoader = [loader](QString path) -> Task<std::optional<QString>> {
                           // Imports use the same loader, but with the path they name, without the
                           // dialog's key.
                           if (!loader)
                               co_return std::nullopt;
                           auto loading = loader(std::move(path));
                           co_return co_await std::move(loading);
                       },
                       .onAction = onAction})})});
    };
    // With the barrier not dismissible, a click outside has no effect, and the dialog ends when
    // its route is popped.
    tk::RouteFuture closed = tk::showDialog(context, builder, {.barrierDismissible = false});
    co_await std::move(closed);
}

// Compares whole strings, case included: "cutout:keep" matches the entry u"cutout:keep", while
// "cutout:keep:1" would not.
bool isOneOf(const QString& action, std::initializer_list<const char16_t*> actions)
{
    for (const char16_t* candidate : actions) {
        if (action == QStringView(candidate))
            return true;
    }
    return false;
}

} // namespace

// Declared in tool_dialog_slots.h but defined here, so users of the slots must link this file.
ToolDialogSlots& ToolDialogSlots::current()
{
    return EngineContext::require().slot<ToolDialogSlots>();
}

ToolDialogPress::ToolDialogPress(std::function<bool(const QString&)> closesOn,
                                 std::function<void()> close,
                                 std::function<void(const QString&)> toView)
    : m_closesOn(std::move(closesOn))
    , m_close(std::move(close))
    , m_toView(std::move(toView))
{}

bool ToolDialogPress::press(const QString& action)
{
    // An empty action counts as handled and reaches neither the closing test nor the view.
    if (action.isEmpty())
        return true;
    // Once closed, the closing test is skipped but the view is still told. Two "cutout:keep"
    // presses close the dialog once and reach the view twice.
    if (m_open && m_closesOn && m_closesOn(action)) {
        // Cleared before the close callback runs, so a press arriving from inside that callback
        // cannot close a second time.
        m_open = false;
        if (m_close)
            m_close();
    }
    if (m_toView)
        m_toView(action);
    return true;
}

// Takes the view by value so that the coroutine itself keeps it alive while the view's answer is
// pending.
Task<> dispatchImageGenerationAction(std::shared_ptr<ImageGenerationView> view, QString action,
                                     std::function<bool(const QString&)> host)
{
    auto handling = view->handleAction(action);
    const bool handled = co_await std::move(handling);
    // The host is asked only after the view has answered no, and its own answer is ignored.
    if (!handled && host)
        (void)host(action);
}

Task<> showImageGenerationDialog(PreviewSource preview, tk::BuildContext& context,
                                 ChromeMarkupLoader loader,
                                 std::shared_ptr<ImageGenerationView> view)
{
    // Published before the dialog is shown, so that elements of the document find the view and the
    // preview source from the first build.
    ToolDialogSlots& slots = ToolDialogSlots::current();
    slots.imageGenerationOnScreen = view;
    slots.imageGenerationPreview = preview;
    tk::BuildContext* rootContext = &context;
    // The texts are read once, so the native body does not follow later changes of the prompt or
    // price. QString::number keeps six significant digits: 0.25 gives "0.25", 1234567 gives
    // "1.23457e+06".
    DialogSpec spec{
        .key = u"chrome/image_generation"_qs,
        .lines = {view->prompt(), QString::number(view->price())},
        .buttonText = u"Cancel"_qs,
        .buttonAction = u"imagegen:cancel"_qs,
        .toView =
            [view, rootContext](const QString& action) {
                // Looked up for each action, so a host installed while the dialog is open is used
                // from the next action on. The closure copies it, so replacing the slot does not
                // disturb a dispatch already waiting.
                const auto& host = ToolDialogSlots::current().imageGenerationHostAction;
                std::function<bool(const QString&)> toHost;
                if (host)
                    toHost = [host, rootContext](const QString& a) {
                        return host(*rootContext, a);
                    };
                (void)dispatchImageGenerationAction(view, action, toHost);
            },
        .closesOn = [view](const QString& action) { return view->closesOn(action); },
        .pressSlot = &slots.pressImageGeneration,
    };
    auto showing = showToolDialog(context, std::move(loader), std::move(spec));
    co_await std::move(showing);
    // Emptying the slots drops their references to the view and stops outside presses from
    // reaching a dialog that has closed.
    ToolDialogSlots& after = ToolDialogSlots::current();
    after.imageGenerationOnScreen = nullptr;
    after.pressImageGeneration = nullptr;
    after.imageGenerationPreview = nullptr;
}

Task<> showVoiceCastingDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                              std::shared_ptr<VoiceCastingView> view, QString documentKey)
{
    ToolDialogSlots::current().voiceCastingOnScreen = view;
    // Leaves pressSlot null, which selects the action path over the dialog's own context. The
    // document key is a parameter because the line re-dub uses this function with another
    // document.
    DialogSpec spec{
        .key = documentKey,
        .lines = {view->name()},
        .buttonText = u"Cancel"_qs,
        .buttonAction = u"voicecast:cancel"_qs,
        .toView = [view](const QString& action) { view->handleAction(action); },
        .closesOn =
            [](const QString& action) {
                return isOneOf(action, {u"voicecast:cancel", u"voicecast:accept"});
            },
    };
    auto showing = showToolDialog(context, std::move(loader), std::move(spec));
    co_await std::move(showing);
    ToolDialogSlots::current().voiceCastingOnScreen = nullptr;
}

Task<> showMusicCastingDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                              std::shared_ptr<MusicCastingView> view)
{
    ToolDialogSlots::current().musicCastingOnScreen = view;
    // The music view offers no text of its own, so the native body shows a fixed word.
    DialogSpec spec{
        .key = u"chrome/music_casting"_qs,
        .lines = {u"Music"_qs},
        .buttonText = u"Cancel"_qs,
        .buttonAction = u"musiccast:cancel"_qs,
        .toView = [view](const QString& action) { view->handleAction(action); },
        .closesOn =
            [](const QString& action) {
                // "musiccast:other" closes the dialog as well; the view hears it afterwards and
                // can tell it from a cancel or an accept.
                return isOneOf(action,
                               {u"musiccast:cancel", u"musiccast:accept", u"musiccast:other"});
            },
        .pressSlot = &ToolDialogSlots::current().pressMusicCasting,
    };
    auto showing = showToolDialog(context, std::move(loader), std::move(spec));
    co_await std::move(showing);
    ToolDialogSlots& after = ToolDialogSlots::current();
    after.musicCastingOnScreen = nullptr;
    after.pressMusicCasting = nullptr;
}

Task<> showCutoutDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                        std::shared_ptr<CutoutView> view)
{
    ToolDialogSlots::current().cutoutOnScreen = view;
    DialogSpec spec{
        .key = u"chrome/cutout"_qs,
        .lines = {view->relativePath()},
        .buttonText = u"Close"_qs,
        .buttonAction = u"cutout:cancel"_qs,
        .toView = [view](const QString& action) { view->handleAction(action); },
        .closesOn =
            [](const QString& action) {
                // Other cutout actions go to the view and leave the dialog open.
                return isOneOf(action, {u"cutout:keep", u"cutout:cancel"});
            },
        .pressSlot = &ToolDialogSlots::current().pressCutout,
    };
    auto showing = showToolDialog(context, std::move(loader), std::move(spec));
    co_await std::move(showing);
    ToolDialogSlots& after = ToolDialogSlots::current();
    after.cutoutOnScreen = nullptr;
    after.pressCutout = nullptr;
    // Not set in this function but cleared with the rest, so a preview source installed for this
    // picture does not outlast its dialog.
    after.cutoutPreview = nullptr;
}

Task<> showCharacterRigDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                              std::shared_ptr<CharacterRigView> view)
{
    ToolDialogSlots::current().characterRigOnScreen = view;
    // The native button sends the same "rig:close" that is this dialog's only closing action, so
    // both bodies end it with the same message to the view.
    DialogSpec spec{
        .key = u"chrome/character_rig"_qs,
        .lines = {view->characterName()},
        .buttonText = u"Close"_qs,
        .buttonAction = u"rig:close"_qs,
        .toView = [view](const QString& action) { view->handleAction(action); },
        .closesOn = [](const QString& action) { return action == u"rig:close"; },
        .pressSlot = &ToolDialogSlots::current().pressCharacterRig,
    };
    auto showing = showToolDialog(context, std::move(loader), std::move(spec));
    co_await std::move(showing);
    ToolDialogSlots& after = ToolDialogSlots::current();
    after.characterRigOnScreen = nullptr;
    after.pressCharacterRig = nullptr;
    after.characterRigPreview = nullptr;
}

// Replaces whatever presenters the slots held, whoever owned them. After owner 1 and then owner 2
// fill them, all six belong to owner 2.
void fillToolDialogPresenters(std::uint64_t owner, std::function<tk::BuildContext*()> onScreen,
                              ChromeMarkupLoader loader)
{
    ToolDialogSlots& slots = ToolDialogSlots::current();
    slots.imageGenerationPresenter.fill(
        owner,
        [onScreen, loader](std::shared_ptr<ImageGenerationView> view,
                           PreviewSource preview) -> Task<> {
            // Asked at the moment of showing, not when the slot is filled, so a shell that has
            // gone since then gives null and the presenter completes without a dialog.
            tk::BuildContext* context = onScreen();
            if (!context)
                co_return;
            // The loader is copied, not moved, because the presenter can be called again. The
            // captures are read only before the wait, so releasing the slot while the dialog is
            // open does not affect it.
            auto showing =
                showImageGenerationDialog(std::move(preview), *context, loader, std::move(view));
            co_await std::move(showing);
        });
    slots.voiceCastingPresenter.fill(
        owner, [onScreen, loader](std::shared_ptr<VoiceCastingView> view) -> Task<> {
            tk::BuildContext* context = onScreen();
            if (!context)
                co_return;
            auto showing = showVoiceCastingDialog(*context, loader, std::move(view));
            co_await std::move(showing);
        });
    slots.lineRedubPresenter.fill(
        owner, [onScreen, loader](std::shared_ptr<VoiceCastingView> view) -> Task<> {
            tk::BuildContext* context = onScreen();
            if (!context)
                co_return;
            // Same view type, native body and closing actions as voice casting; only the document
            // key differs.
            auto showing =
                showVoiceCastingDialog(*context, loader, std::move(view), u"chrome/line_redub"_qs);
            co_await std::move(showing);
        });
    slots.musicCastingPresenter.fill(
        owner, [onScreen, loader](std::shared_ptr<MusicCastingView> view) -> Task<> {
            tk::BuildContext* context = onScreen();
            if (!context)
                co_return;
            auto showing = showMusicCastingDialog(*context, loader, std::move(view));
            co_await std::move(showing);
        });
    slots.cutoutPresenter.fill(
        owner, [onScreen, loader](std::shared_ptr<CutoutView> view) -> Task<> {
            tk::BuildContext* context = onScreen();
            if (!context)
                co_return;
            auto showing = showCutoutDialog(*context, loader, std::move(view));
            co_await std::move(showing);
        });
    slots.characterRigPresenter.fill(
        owner, [onScreen, loader](std::shared_ptr<CharacterRigView> view) -> Task<> {
            tk::BuildContext* context = onScreen();
            if (!context)
                co_return;
            auto showing = showCharacterRigDialog(*context, loader, std::move(view));
            co_await std::move(showing);
        });
}

// Checks ownership slot by slot, so the order does not matter and a repeated call changes nothing.
// It leaves the on-screen views and press entries alone; those are cleared when their dialogs
// close.
void releaseToolDialogPresenters(std::uint64_t owner)
{
    ToolDialogSlots& slots = ToolDialogSlots::current();
    slots.imageGenerationPresenter.release(owner);
    slots.voiceCastingPresenter.release(owner);
    slots.lineRedubPresenter.release(owner);
    slots.musicCastingPresenter.release(owner);
    slots.cutoutPresenter.release(owner);
    slots.characterRigPresenter.release(owner);
}

} // namespace quorl
