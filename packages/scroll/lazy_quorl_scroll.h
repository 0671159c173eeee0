#pragma once

// The description and the child manager of the lazy render object. LazyQuorlScrollWidget carries
// what one build of a scroll view shows (configuration, state, focus, builders); its element
// builds the child of an (kind, index) slot when the render object asks during layout, rebuilds
// only the children whose inputs changed, and keeps children alive out of view when the
// configuration says so: at most kMaxKeptAlive of them, the least recently shown dropped first.

#include "scroll/render_quorl_scroll.h"

#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/render_object_view.h"

#include <functional>
#include <memory>

namespace quorl {

struct QuorlScrollBuilders {
    std::function<tk::ViewPtr(tk::BuildContext&, int index, bool focused)> item{};
    std::function<tk::ViewPtr(tk::BuildContext&, int index)> separator{};
    std::function<tk::ViewPtr(tk::BuildContext&, bool hasFocus)> selector{};
    std::function<tk::ViewPtr(tk::BuildContext&, int index)> underlay{};
};
// Compared by identity: a view keeps one instance while its builders stay the same.
using QuorlScrollBuildersRef = std::shared_ptr<const QuorlScrollBuilders>;

// Around every item: tells a scroll view inside an item that it is nested, in which item, and
// how deep (1 for an item of an outermost view, 2 for one of a view nested in it).
class QuorlScrollItemScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        int index = 0;
        int depth = 1;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlScrollItemScope)
    TK_VIEW_FACTORY(QuorlScrollItemScope)
    explicit QuorlScrollItemScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_index(props.index)
        , m_depth(props.depth)
    {}
    int index() const { return m_index; }
    int depth() const { return m_depth; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        const auto& before = static_cast<const QuorlScrollItemScope&>(old);
        return before.m_index != m_index || before.m_depth != m_depth;
    }

private:
    int m_index;
    int m_depth;
};

class LazyQuorlScrollWidget final : public tk::RenderObjectView {
public:
    static constexpr std::size_t kMaxKeptAlive = 256;

    struct Props {
        tk::KeyPtr key{};
        ScrollConfigRef config{};
        int itemCount = 0;
        ScrollState state{};
        bool hasFocus = false;
        std::optional<tk::Offset> selectorOffset{};
        QuorlScrollBuildersRef builders{};
        RenderQuorlScroll::ItemMeasured onItemMeasured{};
        RenderQuorlScroll::ViewportChanged onViewportChanged{};
        // Told the render object whenever it is created or updated.
        std::function<void(RenderQuorlScroll*)> onRenderObject{};
        // The depth the item scopes carry: 1 for the items of an outermost view.
        int itemDepth = 1;
    };
    TK_VIEW_CLASS(LazyQuorlScrollWidget)
    TK_VIEW_FACTORY(LazyQuorlScrollWidget)
    explicit LazyQuorlScrollWidget(Props props)
        : tk::RenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }

    std::unique_ptr<tk::Element> createElement() const override;
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context, tk::RenderObject& object) const override;

private:
    Props m_props;
};

} // namespace quorl
