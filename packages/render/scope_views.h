#pragma once

// Two markers of the view tree that rendered markup asks about. RoutePathScope stands around each
// routed view of an app (its path and whether it shows full screen); QuorlDesignSurface marks a
// subtree as an editing surface (the editor's artboard puts one around the project it renders).

#include "toolkit/widgets/inherited.h"

#include <QString>

#include <optional>

namespace quorl {

class RoutePathScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::optional<QString> path{};
        std::optional<bool> fullscreen{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(RoutePathScope)
    TK_VIEW_FACTORY(RoutePathScope)
    explicit RoutePathScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_path(std::move(props.path))
        , m_fullscreen(props.fullscreen)
    {}

    // The path of the nearest scope above the context, or nothing. The caller is rebuilt when the
    // path or the flag changes.
    [[nodiscard]] static std::optional<QString> of(tk::BuildContext& context);
    // Its full-screen flag; false outside any routed view or when not set.
    [[nodiscard]] static bool fullscreenOf(tk::BuildContext& context);

    bool updateShouldNotify(const tk::InheritedView& oldView) const override;

private:
    std::optional<QString> m_path;
    std::optional<bool> m_fullscreen;
};

class QuorlDesignSurface final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlDesignSurface)
    TK_VIEW_FACTORY(QuorlDesignSurface)
    explicit QuorlDesignSurface(Props props)
        : tk::InheritedView(props.key, props.child)
    {}

    // Whether a design surface lies above the context; makes no dependency.
    [[nodiscard]] static bool of(const tk::BuildContext& context);

    bool updateShouldNotify(const tk::InheritedView&) const override { return false; }
};

} // namespace quorl
