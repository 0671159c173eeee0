#pragma once

// RefreshIndicator: pull to refresh. When the user drags its direct scroll view past the leading
// edge far enough (a quarter of the view's extent) and lets go, a spinner settles at
// `displacement` below the edge (plus `edgeOffset`) and `onRefresh` runs; the spinner stays
// until the refresh reports that it is done. Only a drag starts a refresh, never the wheel.
//
// `onRefresh` gets a completion function to call once (it may call it at once); without
// `onRefresh` the refresh completes at once.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>

namespace tk {

class RefreshIndicator final : public StatefulView {
public:
    using RefreshCallback = std::function<void(std::function<void()> done)>;
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        RefreshCallback onRefresh{};
        std::optional<Color> color{};
        std::optional<Color> backgroundColor{};
        double displacement = 40;
        double edgeOffset = 0;
        double strokeWidth = 2.5;
    };
    TK_VIEW_CLASS(RefreshIndicator)
    TK_VIEW_FACTORY(RefreshIndicator)
    explicit RefreshIndicator(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class RefreshIndicatorState : public StateBase {
public:
    enum class Mode { idle, drag, armed, refreshing };
    virtual Mode mode() const = 0;
};

} // namespace tk
