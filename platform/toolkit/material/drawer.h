#pragma once

// Drawer: the panel that slides in from a side of a page; a Material of the surface-container-low
// colour, 360 pixels wide (never wider than the window), with rounded corners on its open side.
//
// DrawerController runs one drawer of a Scaffold: closed, it leaves only a strip at the window's
// edge from which a drag pulls the drawer out; open (or moving), it covers the page with a scrim
// and the drawer. A tap on the scrim or a drag back closes it; a release settles it open or
// closed by the fling speed, or else by whether it is more than half out.

#include "toolkit/foundation/color.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/ticker_provider.h"

#include <functional>
#include <optional>

namespace tk {

class Drawer final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<Color> backgroundColor{};
        std::optional<Color> shadowColor{};
        std::optional<Color> surfaceTintColor{};
        std::optional<double> elevation{};
        std::optional<double> width{};
        std::shared_ptr<const ShapeBorder> shape{};
        std::optional<Clip> clipBehavior{};
        // Read by assistive technology when the drawer opens.
        std::optional<QString> semanticLabel{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Drawer)
    TK_VIEW_FACTORY(Drawer)
    explicit Drawer(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

enum class DrawerAlignment { start, end };

class DrawerController final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        DrawerAlignment alignment = DrawerAlignment::start;
        // The scrim at full opening; the metrics' scrim when absent.
        std::optional<Color> scrimColor{};
        // The width of the edge strip a drag starts in; the metrics' width plus the window's
        // padding on that side when absent.
        std::optional<double> edgeDragWidth{};
        bool enableOpenDragGesture = true;
        bool isDrawerOpen = false;
        std::function<void(bool isOpened)> drawerCallback{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(DrawerController)
    TK_VIEW_FACTORY(DrawerController)
    explicit DrawerController(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class DrawerControllerState : public TickerProviderState {
public:
    virtual void open() = 0;
    virtual void close() = 0;
    // 0 closed, 1 open.
    virtual double position() const = 0;
    virtual DrawerAlignment alignment() const = 0;
};

} // namespace tk
