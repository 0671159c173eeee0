#pragma once

// The reading direction of a subtree, which directional insets and alignments resolve against.
// Left-to-right where no Directionality is above.

#include "toolkit/foundation/text_direction.h"
#include "toolkit/widgets/inherited.h"

namespace tk {

class Directionality final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        TextDirection textDirection = TextDirection::ltr;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Directionality)
    explicit Directionality(Props props)
        : InheritedView(props.key, props.child)
        , m_direction(props.textDirection)
    {}

    TextDirection textDirection() const { return m_direction; }
    // The direction above `context`, making it depend on it.
    static TextDirection of(BuildContext& context);

    bool updateShouldNotify(const InheritedView& old) const override
    {
        return static_cast<const Directionality&>(old).m_direction != m_direction;
    }

private:
    TextDirection m_direction;
};

} // namespace tk
