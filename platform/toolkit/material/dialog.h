#pragma once

// Dialog surfaces, built where they stand (showDialog puts them on a route):
//
//   Dialog        a Material surface (surfaceContainerHigh, elevation 6, 28-pixel corners)
//                 centred in the room left by an inset of 40 x 24, at least 280 wide
//   AlertDialog   a Dialog with an optional icon, a title (headlineSmall), content (bodyMedium)
//                 and actions in an OverflowBar at the end, which stacks them, end-aligned, when
//                 they do not fit side by side
//   SimpleDialog  a Dialog with a title and a scrolling column of options
//   SimpleDialogOption  one option: padded, tappable
//
// A dialog is as wide as its widest part (its intrinsic width), so its content does not scroll:
// content taller than the window is clipped.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/flex_box.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>

namespace tk {

// The surface's looks, shared by the three dialogs.
struct DialogSurface {
    std::optional<Color> backgroundColor{};
    std::optional<double> elevation{};
    std::optional<Color> shadowColor{};
    std::optional<Color> surfaceTintColor{};
    // 28-pixel rounded corners when absent.
    std::shared_ptr<const ShapeBorder> shape{};
    Clip clipBehavior = Clip::none;
    // 40 left and right, 24 above and below when absent.
    std::optional<EdgeInsetsGeometry> insetPadding{};
};

class Dialog final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        DialogSurface surface{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Dialog)
    TK_VIEW_FACTORY(Dialog)
    explicit Dialog(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class AlertDialog final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr icon{};
        ViewPtr title{};
        ViewPtr content{};
        std::vector<ViewPtr> actions{};
        std::optional<EdgeInsetsGeometry> titlePadding{};
        std::optional<EdgeInsetsGeometry> contentPadding{};
        std::optional<EdgeInsetsGeometry> actionsPadding{};
        // The end when absent.
        std::optional<MainAxisAlignment> actionsAlignment{};
        DialogSurface surface{};
    };
    TK_VIEW_CLASS(AlertDialog)
    TK_VIEW_FACTORY(AlertDialog)
    explicit AlertDialog(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class SimpleDialog final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr title{};
        std::vector<ViewPtr> children{};
        // 24 left, above and right when absent.
        std::optional<EdgeInsetsGeometry> titlePadding{};
        // 12 above and 16 below when absent.
        std::optional<EdgeInsetsGeometry> contentPadding{};
        DialogSurface surface{};
    };
    TK_VIEW_CLASS(SimpleDialog)
    TK_VIEW_FACTORY(SimpleDialog)
    explicit SimpleDialog(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class SimpleDialogOption final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::function<void()> onPressed{};
        // 24 left and right, 8 above and below when absent.
        std::optional<EdgeInsetsGeometry> padding{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(SimpleDialogOption)
    TK_VIEW_FACTORY(SimpleDialogOption)
    explicit SimpleDialogOption(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
