#pragma once

// Tabs: a TabController holds which of `length` tabs is selected and animates the change; a
// TabBar shows the tabs with an indicator under the selected one and selects a tab on a tap; a
// TabBarView shows one page per tab in a page view and selects the page the user swipes to. Both
// follow the same controller, passed in or taken from the nearest DefaultTabController, so they
// stay in step: a tap animates the pages over, and while pages are dragged the indicator follows
// the drag.
//
//   make<DefaultTabController>({.length = 3, .child = make<Scaffold>({
//       .appBar = make<AppBar>({.bottom = make<TabBar>({.tabs = {tab1, tab2, tab3}})}),
//       .body = make<TabBarView>({.children = {page1, page2, page3}})})});
//
// A controller whose length differs from the tabs or pages uses the smaller count; the first
// such mismatch is reported. A scrollable bar lays tabs out at their own widths and scrolls the
// selected tab towards its centre; a fixed one divides its width equally.

#include "toolkit/animation/animation_controller.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/preferred_size.h"
#include "toolkit/widgets/scroll_physics.h"
#include "toolkit/widgets/ticker_provider.h"

#include "async/notifier.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {

// Owned by whoever made it (a DefaultTabController's state); its ticker provider must outlive
// it. Notifies when the index changes and when a change has finished animating. Engine thread
// only.
class TabController final : public quorl::ChangeNotifier {
public:
    // A length below 0 counts as 0; the initial index is limited to the tabs.
    TabController(TickerProvider& vsync, int length, int initialIndex = 0,
                  std::optional<quorl::Duration> animationDuration = {});
    ~TabController() override;

    int length() const { return m_length; }
    int index() const { return m_index; }
    int previousIndex() const { return m_previousIndex; }
    // Whether an animateTo() is under way.
    bool indexIsChanging() const { return m_indexIsChanging; }
    // The selection's position in tabs: the index at rest, between two while moving.
    AnimationController& animation() const { return *m_animation; }
    // The position's distance from the index, -1..1, while a page is dragged.
    double offset() const { return m_animation->value() - m_index; }
    void setOffset(double offset);
    // Selects `index` (limited to the tabs) and animates the position to it.
    void animateTo(int index, std::optional<quorl::Duration> duration = {});
    // Selects `index` at once.
    void setIndex(int index);

private:
    void changeIndex(int index, bool animate, std::optional<quorl::Duration> duration);
    void finishChange();

    int m_length;
    int m_index;
    int m_previousIndex;
    bool m_indexIsChanging = false;
    quorl::Duration m_duration;
    std::unique_ptr<AnimationController> m_animation;
    quorl::Subscription m_statusSubscription;
};

class DefaultTabController final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        int length = 0;
        int initialIndex = 0;
        std::optional<quorl::Duration> animationDuration{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(DefaultTabController)
    TK_VIEW_FACTORY(DefaultTabController)
    explicit DefaultTabController(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The controller of the nearest DefaultTabController above `context`, or null; the caller
    // rebuilds when it is replaced (a new length).
    static TabController* maybeOf(BuildContext& context);

private:
    Props m_props;
};

// A tab of a TabBar: a text, an icon, or both (icon above), or any child. 46 pixels high, 72
// with both text and icon.
class Tab final : public StatelessView, public PreferredSizeView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<QString> text{};
        ViewPtr icon{};
        ViewPtr child{};
        std::optional<double> height{};
    };
    TK_VIEW_CLASS(Tab)
    TK_VIEW_FACTORY(Tab)
    explicit Tab(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;
    Size preferredSize() const override;

private:
    Props m_props;
};

enum class TabBarIndicatorSize { tab, label };
enum class TabAlignment { start, startOffset, fill, center };

class TabBar final : public StatefulView, public PreferredSizeView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<ViewPtr> tabs{};
        // The nearest DefaultTabController's when absent.
        TabController* controller = nullptr;
        bool isScrollable = false;
        std::optional<EdgeInsets> padding{};
        std::optional<Color> indicatorColor{};
        double indicatorWeight = 2;
        TabBarIndicatorSize indicatorSize = TabBarIndicatorSize::label;
        std::optional<Color> dividerColor{};
        std::optional<double> dividerHeight{};
        std::optional<Color> labelColor{};
        std::optional<Color> unselectedLabelColor{};
        std::optional<TextStyle> labelStyle{};
        std::optional<TextStyle> unselectedLabelStyle{};
        std::optional<EdgeInsets> labelPadding{};
        // fill for a fixed bar, startOffset for a scrollable one, when absent.
        std::optional<TabAlignment> tabAlignment{};
        std::function<void(int index)> onTap{};
    };
    TK_VIEW_CLASS(TabBar)
    TK_VIEW_FACTORY(TabBar)
    explicit TabBar(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;
    Size preferredSize() const override;

private:
    Props m_props;
};

class TabBarView final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<ViewPtr> children{};
        TabController* controller = nullptr;
        std::optional<ScrollPhysics> physics{};
        Clip clipBehavior = Clip::hardEdge;
    };
    TK_VIEW_CLASS(TabBarView)
    TK_VIEW_FACTORY(TabBarView)
    explicit TabBarView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class TabBarState : public StateBase {
public:
    // Where the indicator was painted last, in the bar's coordinates; none before the first
    // layout or without tabs.
    [[nodiscard]] virtual std::optional<Rect> indicatorRect() const = 0;
    // The number of tabs shown: the smaller of the tabs and the controller's length.
    [[nodiscard]] virtual int tabCount() const = 0;
    // The controller the bar follows.
    [[nodiscard]] virtual TabController* controller() const = 0;
};

} // namespace tk
