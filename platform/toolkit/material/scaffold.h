#pragma once

// Scaffold: the frame of a Material page. It lays out, over the theme's scaffold background, a
// body, an app bar at the top, a bottom bar, a persistent bottom sheet above the bottom bar, a
// floating action button at one of nine locations, and a drawer at each side that slides in over
// a scrim.
//
//   make<Scaffold>({.appBar = make<AppBar>({.title = ...}), .body = list,
//                   .floatingActionButton = fab,
//                   .floatingActionButtonLocation = FloatingActionButtonLocation::endDocked,
//                   .drawer = make<Drawer>({.child = ...}),
//                   .bottomNavigationBar = make<BottomAppBar>({...})});
//
// The body lies between the app bar and the bottom bar (behind them with the extend flags). A
// floating button floats 16 pixels from the body's bottom corner (or its centre), or is docked
// astride the bottom bar's top edge; a mini button keeps its centre on the keyline of a regular
// one. The page publishes where the button and the bottom bar lie (ScaffoldGeometry) so a bottom
// app bar can cut its notch.
//
// A drawer opens with ScaffoldState::openDrawer(), from the app bar's menu button, or by a drag
// from the window's start edge (the end edge for the end drawer); a tap on the scrim, a drag back
// or closeDrawer() closes it. Scroll notifications from the body tell the app bar whether content
// lies under it (scrolledUnder()).

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/widgets/custom_multi_child_layout.h"
#include "toolkit/widgets/ticker_provider.h"

#include "async/notifier.h"

#include <functional>
#include <optional>

namespace tk {

enum class FloatingActionButtonLocation {
    startFloat,
    centerFloat,
    endFloat,
    miniStartFloat,
    miniCenterFloat,
    miniEndFloat,
    startDocked,
    centerDocked,
    endDocked,
};

// Where the floating button and the bottom bar lay in the last layout, in the page's
// coordinates.
struct ScaffoldGeometry {
    std::optional<double> bottomNavigationBarTop{};
    std::optional<Rect> floatingActionButtonArea{};
    friend bool operator==(const ScaffoldGeometry&, const ScaffoldGeometry&) = default;
};
using ScaffoldGeometryNotifier = quorl::ValueNotifier<ScaffoldGeometry>;

// The page's layout: the slots in paint order.
enum class ScaffoldSlot {
    body,
    appBar,
    bottomNavigationBar,
    bottomSheet,
    floatingActionButton,
    drawer,
    endDrawer,
};

class ScaffoldLayout final : public MultiChildLayoutDelegate {
public:
    struct Options {
        // The window's padding, plus the keyboard's inset when the body avoids it.
        EdgeInsets minInsets{};
        TextDirection textDirection = TextDirection::ltr;
        FloatingActionButtonLocation floatingActionButtonLocation =
            FloatingActionButtonLocation::endFloat;
        bool extendBody = false;
        bool extendBodyBehindAppBar = false;
        friend bool operator==(const Options&, const Options&) = default;
    };
    ScaffoldLayout(Options options, std::shared_ptr<ScaffoldGeometryNotifier> geometry);

    void performLayout(MultiChildLayoutContext& context, Size size) const override;
    bool shouldRelayout(const MultiChildLayoutDelegate& old) const override;

    // The floating button's top-left corner for a button of `buttonSize` on a page of `size`
    // whose content ends at `contentBottom` (the bottom bar's top) with a bottom sheet of
    // `bottomSheetHeight`.
    [[nodiscard]] Offset floatingActionButtonOffset(Size size, Size buttonSize,
                                                    double contentBottom,
                                                    double bottomSheetHeight) const;

private:
    Options m_options;
    std::shared_ptr<ScaffoldGeometryNotifier> m_geometry;
};

class Scaffold final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // A view that states a preferred size (an AppBar) gets that height; any other is given
        // kToolbarHeight.
        ViewPtr appBar{};
        ViewPtr body{};
        ViewPtr floatingActionButton{};
        FloatingActionButtonLocation floatingActionButtonLocation =
            FloatingActionButtonLocation::endFloat;
        ViewPtr drawer{};
        ViewPtr endDrawer{};
        ViewPtr bottomNavigationBar{};
        // Shown in place above the bottom bar (not modal).
        ViewPtr bottomSheet{};
        // The theme's scaffold background when absent.
        std::optional<Color> backgroundColor{};
        // Whether the body ends above the keyboard's inset.
        bool resizeToAvoidBottomInset = true;
        // Whether the page is at the top of the window, so its app bar takes the window's top
        // padding.
        bool primary = true;
        // The body reaches under the bottom bar, and under the app bar.
        bool extendBody = false;
        bool extendBodyBehindAppBar = false;
        std::optional<Color> drawerScrimColor{};
        // The strip at the edge from which a drag opens a drawer.
        std::optional<double> drawerEdgeDragWidth{};
        bool drawerEnableOpenDragGesture = true;
        bool endDrawerEnableOpenDragGesture = true;
        std::function<void(bool isOpened)> onDrawerChanged{};
        std::function<void(bool isOpened)> onEndDrawerChanged{};
    };
    TK_VIEW_CLASS(Scaffold)
    TK_VIEW_FACTORY(Scaffold)
    explicit Scaffold(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class ScaffoldState : public TickerProviderState {
public:
    // The nearest page above `context`, or null.
    static ScaffoldState* maybeOf(BuildContext& context);

    bool hasAppBar() const;
    bool hasDrawer() const;
    bool hasEndDrawer() const;
    virtual bool isDrawerOpen() const = 0;
    virtual bool isEndDrawerOpen() const = 0;
    virtual void openDrawer() = 0;
    virtual void openEndDrawer() = 0;
    virtual void closeDrawer() = 0;
    virtual void closeEndDrawer() = 0;

    // Where the floating button and the bottom bar lie; notifies after a layout that moved them.
    virtual const std::shared_ptr<ScaffoldGeometryNotifier>& geometry() const = 0;
    // Whether content of the body lies scrolled under the app bar; notifies on change.
    virtual quorl::ValueNotifier<bool>& scrolledUnder() = 0;

protected:
    const Scaffold::Props& scaffoldProps() const
    {
        return static_cast<const Scaffold&>(viewBase()).props();
    }
};

} // namespace tk
