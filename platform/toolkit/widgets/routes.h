#pragma once

// The routes a navigator shows:
//
//   TransitionRoute  runs an animation in when pushed and out when popped (finalised at the end)
//   ModalRoute       a barrier over what lies below (coloured, dismissible with a tap), the page
//                    on top in a focus scope that takes the focus when the route becomes current
//                    (a pushed route's first node in traversal order unless one asks for
//                    autofocus; the node that had it when the route comes back on top)
//                    (so Escape, the dismiss intent, closes a dismissible one), and the PopScopes
//                    inside deciding whether the user may go back
//   PageRoute        a full page from a builder; opaque once it is in
//   PopupRoute       a modal route that lets the routes below show through
//   DialogRoute      a popup whose barrier dims the page (black at 54 %) and closes it on a tap;
//                    showDialog() pushes one on the root navigator
//
// PopScope blocks leaving its route by going back while `canPop` is false, and reports each
// attempt to `onPopInvoked`.

#include "toolkit/animation/animation_controller.h"
#include "toolkit/foundation/color.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/navigator.h"

#include <optional>

namespace tk {

class HeroState;
class PopScopeState;

class TransitionRoute : public Route {
public:
    struct TransitionOptions {
        Duration transitionDuration = Duration::fromMilliseconds(300);
        std::optional<Duration> reverseTransitionDuration{};
        // Hides the routes below once the entrance has finished.
        bool opaque = true;
        // Keeps the route built while another covers it.
        bool maintainState = true;
    };
    TransitionRoute(RouteSettings settings, TransitionOptions options);
    ~TransitionRoute() override;

    // 0 to 1 as the route comes in; 1 to 0 as it leaves.
    const AnimationPtr& animation() const { return m_animationView; }
    const TransitionOptions& transitionOptions() const { return m_options; }

    void install() override;
    void didPush() override;
    void didAdd() override;
    bool didPop(const quorl::Value& result) override;
    void dispose() override;

private:
    void onStatus(AnimationStatus status);

    TransitionOptions m_options;
    AnimationControllerPtr m_controller;
    AnimationPtr m_animationView;
    quorl::Subscription m_status;
    bool m_popping = false;
};

class ModalRoute : public TransitionRoute {
public:
    struct ModalOptions {
        std::optional<Color> barrierColor{};
        bool barrierDismissible = false;
        QString barrierLabel{};
        // A page pushed without a node to focus gives the focus to its first node once one comes
        // (dialogs; a page's own parts decide where its focus goes).
        bool focusesLateFirstNode = false;
    };
    ModalRoute(RouteSettings settings, TransitionOptions transition, ModalOptions modal);
    ~ModalRoute() override;

    // The route of the page `context` is in, or null.
    static ModalRoute* of(BuildContext& context);

    const ModalOptions& modalOptions() const { return m_modal; }
    void didPush() override;
    void didAdd() override;
    void didPopNext() override;
    RoutePopDisposition popDisposition() const override;
    void onPopInvoked(bool didPop) override;

protected:
    virtual ViewPtr buildPage(BuildContext& context, const AnimationPtr& animation) = 0;
    virtual ViewPtr buildTransitions(BuildContext& context, const AnimationPtr& animation,
                                     ViewPtr child)
    {
        (void)context;
        (void)animation;
        return child;
    }
    std::vector<OverlayEntryPtr> createOverlayEntries() override;

private:
    friend class PopScopeState;
    friend class HeroState;
    friend class HeroController;
    ViewPtr buildBarrier(BuildContext& context);
    ViewPtr buildModalPage(BuildContext& context);
    // What the page's focus scope does with the focus after the next frame (once the page is
    // built): take it (its focused child gets it back), or give it to the first node in traversal
    // order when nothing in the page had it and no node of the page asks for autofocus.
    enum class PageFocus { scope, firstNode };
    void focusPage(PageFocus focus);

    ModalOptions m_modal;
    FocusScopeNodePtr m_focusScope;
    std::vector<PopScopeState*> m_popScopes;
    std::vector<HeroState*> m_heroes;
};

using RoutePageBuilder = std::function<ViewPtr(BuildContext&, const AnimationPtr& animation)>;
using RouteTransitionsBuilder =
    std::function<ViewPtr(BuildContext&, const AnimationPtr& animation, ViewPtr child)>;

class PageRoute final : public ModalRoute {
public:
    struct Options {
        RoutePageBuilder builder{};
        RouteSettings settings{};
        Duration transitionDuration = Duration::fromMilliseconds(300);
        std::optional<Duration> reverseTransitionDuration{};
        // A fade when absent.
        RouteTransitionsBuilder transitionsBuilder{};
        bool maintainState = true;
        bool opaque = true;
    };
    explicit PageRoute(Options options);

protected:
    ViewPtr buildPage(BuildContext& context, const AnimationPtr& animation) override;
    ViewPtr buildTransitions(BuildContext& context, const AnimationPtr& animation,
                             ViewPtr child) override;

private:
    Options m_options;
};

class PopupRoute final : public ModalRoute {
public:
    struct Options {
        RoutePageBuilder builder{};
        RouteSettings settings{};
        Duration transitionDuration = Duration::fromMilliseconds(150);
        RouteTransitionsBuilder transitionsBuilder{};
        std::optional<Color> barrierColor{};
        bool barrierDismissible = true;
        QString barrierLabel{};
    };
    explicit PopupRoute(Options options);

protected:
    ViewPtr buildPage(BuildContext& context, const AnimationPtr& animation) override;
    ViewPtr buildTransitions(BuildContext& context, const AnimationPtr& animation,
                             ViewPtr child) override;

private:
    Options m_options;
};

inline constexpr Color kDialogBarrierColor = Color(0x8A000000);

struct DialogOptions {
    bool barrierDismissible = true;
    Color barrierColor = kDialogBarrierColor;
    QString barrierLabel = QStringLiteral("Dismiss");
    bool useRootNavigator = true;
    RouteSettings settings{};
};

// A popup route with a dimming barrier that fades in with the dialog.
[[nodiscard]] RoutePtr makeDialogRoute(std::function<ViewPtr(BuildContext&)> builder,
                                       DialogOptions options = {});
// Pushes a dialog route on the (root) navigator above `context`; completes null at once when
// there is none.
[[nodiscard]] RouteFuture showDialog(BuildContext& context,
                                     std::function<ViewPtr(BuildContext&)> builder,
                                     DialogOptions options = {});

// Covers what lies below: takes every pointer, paints `color`, and calls `onDismiss` on a tap
// when dismissible.
class ModalBarrier final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<Color> color{};
        bool dismissible = true;
        std::function<void()> onDismiss{};
    };
    TK_VIEW_CLASS(ModalBarrier)
    TK_VIEW_FACTORY(ModalBarrier)
    explicit ModalBarrier(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class PopScope final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        bool canPop = true;
        // After each attempt to leave the route by going back: whether it left.
        std::function<void(bool didPop)> onPopInvoked{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(PopScope)
    TK_VIEW_FACTORY(PopScope)
    explicit PopScope(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
