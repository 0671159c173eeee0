/*
 * Shows the git window as a dialog whose content is a markup document, with a native view as its
 * fallback. showGitWindowDialog packs the session, loader and openers into one set of inputs, and
 * the surface state builds the frame around the markup and listens to the session for size
 * changes. Actions from the markup pass through handle, which supplies the window's side effects
 * as callbacks to handleGitAction. The fallback listens to the same session on its own. Both
 * states cancel their subscription on dispose, and callbacks that can arrive late check that their
 * state is still mounted.
 */
#include "editor/git_window_dialog.h"

#include "agent_chat/image_gallery.h"
#include "ai_ui/chrome/chrome_surface.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "git_session/git_actions.h"
#include "git_session/git_session.h"

#include "async/subscription.h"

#include "toolkit/material/buttons.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

constexpr double kNormalWidth = 980;
constexpr double kNormalHeight = 640;
constexpr double kNormalInset = 40;
// Half of the 32 that build takes off the screen's width and height, so the padding on both sides
// and the maximised window together fill the screen exactly.
constexpr double kMaximisedInset = 16;
constexpr double kCornerRadius = 12;

// The session must not be null, as the state dereferences it at once. The loader and the openers
// may be empty.
struct SurfaceInputs {
    std::shared_ptr<GitSession> session;
    ChromeMarkupLoader loader;
    GitWindowOpeners openers;
    bool selectChanges = false;
};

class GitWindowSurface final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(GitWindowSurface)
    explicit GitWindowSurface(SurfaceInputs inputs)
        : tk::StatefulView(nullptr)
        , m_inputs(std::move(inputs))
    {}
    const SurfaceInputs& inputs() const { return m_inputs; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    SurfaceInputs m_inputs;
};

// Owns the action handler and the listener for one showing of the window, and keeps its own copy
// of the maximised flag to notice when the session's flag changes.
class GitWindowSurfaceState final : public tk::State<GitWindowSurface> {
public:
    void initState() override
    {
        GitSession& session = *view().inputs().session;
        // Comes before the flag is read and the listener added, so the first build starts from the
        // size the reset left.
        session.resetWindowSize();
        m_maximized = session.maximized();
        m_actions = std::make_unique<GitSessionActions>(view().inputs().session);
        // Mounted is tested first, because view() may only be used while the state is in the tree.
        // Session changes that leave the flag alone do not rebuild the frame here.
        m_listening = session.addListener([this, alive = anchor()] {
            if (alive.mounted() && view().inputs().session->maximized() != m_maximized)
                setState([this] { m_maximized = view().inputs().session->maximized(); });
        });
        tk::Scheduler& scheduler = tk::Binding::current().scheduler();
        // Selection and refresh wait until the first frame is done, so session changes they cause
        // do not arrive while the window is still being built. The window may have closed by then,
        // hence the mounted check.
        scheduler.addPostFrameCallback([this, alive = anchor()](Duration) {
            if (!alive.mounted())
                return;
            // The local pointer keeps the session alive through both calls.
            const std::shared_ptr<GitSession> s = view().inputs().session;
            // Selecting comes before the refresh, so the refresh starts with the requested section
            // already chosen.
            if (view().inputs().selectChanges)
                (void)s->select(QStringLiteral("changes"));
            (void)s->refreshNow();
        });
        // Requests a frame so that the callback above has one to follow even when nothing else is
        // due to be drawn.
        scheduler.scheduleFrame();
    }

    void dispose() override { m_listening.cancel(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const tk::Size screen = tk::MediaQuery::sizeOf(context);
        const double inset = m_maximized ? kMaximisedInset : kNormalInset;
        // A 1440 × 900 screen gives a maximised window of 1408 × 868. The clamp matters below 32:
        // a width of 20 would otherwise give −12, and becomes 0.
        const double width = m_maximized ? std::max(0.0, screen.width - 32) : kNormalWidth;
        const double height = m_maximized ? std::max(0.0, screen.height - 32) : kNormalHeight;
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const SurfaceInputs& in = view().inputs();
        // The close callback reaches the navigator through this context, so it is meant for use
        // while the window is in the tree.
        tk::BuildContext* at = &context;
        const std::shared_ptr<GitSession> session = in.session;
        const ChromeMarkupLoader loader = in.loader;
        return tk::make<tk::Center>(
            {.child = tk::make<tk::Padding>(
                 {.padding = tk::EdgeInsets::all(inset),
                  .child = tk::make<tk::Container>(
                      {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                           .color = colors.backgroundPage,
                           .borderRadius = tk::BorderRadius::circular(kCornerRadius)}),
                       .width = width,
                       .height = height,
                       .clipBehavior = tk::Clip::antiAlias,
                       .child = tk::make<ChromeSurface>(
                           {.load = [loader]() -> Task<std::optional<QString>> {
                                // Calling an empty std::function throws, so a missing loader is
                                // answered with no document instead.
                                if (!loader)
                                    co_return std::nullopt;
                                auto loading = loader(QStringLiteral("chrome/git/window"));
                                co_return co_await std::move(loading);
                            },
                            .fallback =
                                [session, at](tk::BuildContext& c) {
                                    return gitWindowFallback(c, *session, [at] { closeAt(*at); });
                                },
                            .path = QStringLiteral("chrome/git/window.quorl"),
                            .importLoader = [loader](QString path) -> Task<std::optional<QString>> {
                                // Imports follow the same rule as the main document: without a
                                // loader there is no text to return.
                                if (!loader)
                                    co_return std::nullopt;
                                auto loading = loader(std::move(path));
                                co_return co_await std::move(loading);
                            },
                            .onAction = [this, alive = anchor()](const QString& action) {
                                // An action arriving after the window has gone is reported as not
                                // handled, and handle is not entered.
                                return alive.mounted() && handle(action);
                            }})})})});
    }

private:
    // Pops the top route of the nearest navigator; without a navigator it does nothing.
    static void closeAt(tk::BuildContext& context)
    {
        if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context))
            navigator->pop();
    }

    // Builds the callbacks afresh for each action, so they use the view's current inputs, and
    // passes back whether handleGitAction took the action.
    bool handle(const QString& action)
    {
        tk::BuildContext* at = &context();
        const SurfaceInputs& in = view().inputs();
        const std::shared_ptr<GitSession> session = in.session;
        GitActionCallbacks callbacks;
        // Copied out of the inputs, because the callback calls it after closing the window and
        // must not depend on the view still being there.
        const auto openFile = in.openers.openFile;
        callbacks.openFile = [at, openFile](const QString& path, std::optional<int> line) {
            // The window closes first: the file opens in the studio behind it.
            closeAt(*at);
            if (openFile)
                openFile(path, line);
        };
        callbacks.onClose = [at] { closeAt(*at); };
        callbacks.onCopy = [](const QString& text) {
            // The binding may have no clipboard, in which case the copy is dropped.
            if (tk::Clipboard* clipboard = tk::Binding::current().clipboard())
                clipboard->setText(text);
        };
        callbacks.onOpenUrl = in.openers.openUrl;
        // Shows a gallery of one image without a caption, starting at index 0. A key with no
        // snapshot gives empty bytes.
        callbacks.onShowImage = [at, session](const QString& key) {
            showImageGallery(*at, {GalleryImage{session->snapshotBytes(key).value_or(QByteArray()),
                                                QString()}},
                             0);
        };
        callbacks.onShowGallery = [at, session](const std::vector<GitGalleryEntry>& entries,
                                                int start) {
            std::vector<GalleryImage> images;
            // An entry without a snapshot still adds an image with empty bytes, which keeps the
            // positions aligned with start. With three entries, the second missing and start 2,
            // the gallery still opens on the third.
            for (const GitGalleryEntry& entry : entries)
                images.push_back(
                    {session->snapshotBytes(entry.key).value_or(QByteArray()), entry.caption});
            showImageGallery(*at, std::move(images), start);
        };
        return handleGitAction(*m_actions, action, callbacks);
    }

    // The value last built with; the listener compares the session's flag against it.
    bool m_maximized = false;
    std::unique_ptr<GitSessionActions> m_actions;
    Subscription m_listening;
};

std::unique_ptr<tk::StateBase> GitWindowSurface::createState() const
{
    return std::make_unique<GitWindowSurfaceState>();
}

// Rebuilds the fallback on every change of the session.
class GitFallbackView final : public tk::StatefulView {
public:
    // Shares ownership of the session, so the session lasts as long as the view. The pointer must
    // not be null, since session() dereferences it.
    TK_VIEW_CLASS(GitFallbackView)
    GitFallbackView(std::shared_ptr<const GitSession> session, std::function<void()> close)
        : tk::StatefulView(nullptr)
        , m_session(std::move(session))
        , m_close(std::move(close))
    {}
    std::unique_ptr<tk::StateBase> createState() const override;
    const GitSession& session() const { return *m_session; }
    const std::function<void()>& close() const { return m_close; }
    std::shared_ptr<const GitSession> m_session;
    std::function<void()> m_close;
};

class GitFallbackState final : public tk::State<GitFallbackView> {
public:
    void initState() override
    {
        // The view holds the session as const while addListener needs a mutable one; the cast
        // serves only to register the listener.
        m_listening = const_cast<GitSession&>(view().session()).addListener(
            [this, alive = anchor()] {
                // Unlike the markup window, which watches one flag, this redraws on any
                // notification, because the status line shows the session's state and branch.
                if (alive.mounted())
                    setState();
            });
    }
    void dispose() override { m_listening.cancel(); }
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const GitSession& session = view().session();
        const bool russian = EditorLocalizations::of(context).isRussian();
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // On branch main the English line ends in "· branch main"; with no branch known the label
        // stays and nothing follows it.
        const QString status = u"Git: "_qs + gitSessionStateName(session.state()) +
                               (russian ? u" · ветка "_qs : u" · branch "_qs) +
                               session.status().branch.value_or(QString());
        const std::function<void()> close = view().close();
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets::all(24),
             .child = tk::make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {
                      tk::make<tk::Text>(
                          {.data = russian ? u"Версии проекта"_qs : u"Project versions"_qs,
                           .style = tk::TextStyle{.color = colors.textPrimary,
                                                  .fontSize = 16,
                                                  .fontWeight = 600}}),
                      tk::make<tk::SizedBox>({.height = 12}),
                      tk::make<tk::Text>(
                          {.data = status,
                           .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 13}}),
                      tk::make<tk::Spacer>({}),
                      tk::make<tk::Align>(
                          {.alignment = tk::Alignment{1, 0},
                           .child = tk::make<tk::TextButton>(
                               {.onPressed = close,
                                .autofocus = true,
                                .child = tk::make<tk::Text>(
                                    {.data = russian ? u"Закрыть"_qs : u"Close"_qs})})}),
                  }})});
    }

private:
    Subscription m_listening;
};

std::unique_ptr<tk::StateBase> GitFallbackView::createState() const
{
    return std::make_unique<GitFallbackState>();
}

} // namespace

// The session must already be owned by a shared_ptr: shared_from_this throws std::bad_weak_ptr
// otherwise. The context is not used, as the view looks up language and theme from its own.
tk::ViewPtr gitWindowFallback(tk::BuildContext&, const GitSession& session,
                              std::function<void()> close)
{
    return std::make_shared<GitFallbackView>(
        std::shared_ptr<const GitSession>(session.shared_from_this()), std::move(close));
}

Task<> showGitWindowDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                           GitWindowOpeners openers, bool selectChanges,
                           std::shared_ptr<GitSession> session)
{
    // The arguments are moved into one value that the builder copies, so a repeated build makes a
    // new surface over the same session.
    SurfaceInputs inputs{std::move(session), std::move(loader), std::move(openers),
                         selectChanges};
    // The dialog opens in the overlay, above the scopes of the view that opened it: it takes the
    // opener's language and theme with it.
    const EditorLocalizations* texts = &EditorLocalizations::of(context);
    // The texts are captured as a plain pointer, so the opener's localizations have to outlive the
    // dialog.
    const auto builder = EditorThemeScope::themedLike(context, [texts, inputs](tk::BuildContext&) {
        return tk::make<EditorLocalizationsScope>(
            {.texts = texts, .child = std::make_shared<GitWindowSurface>(inputs)});
    });
    // A click outside the window closes it too, and the wait below ends whichever way the route
    // was closed.
    tk::RouteFuture closed = tk::showDialog(context, builder, {.barrierDismissible = true});
    co_await std::move(closed);
}

} // namespace quorl
