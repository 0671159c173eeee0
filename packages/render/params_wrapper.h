#pragma once

// The stateful wrapper the pipeline puts around the view of an element with reactive parameters,
// or with children whose inclusion depends on reactive values. Its state listens to those values
// while it is mounted and rebuilds the element's view when one changes: at once, or after the
// frame when the change arrives while a frame is being built (a rebuild must not be requested in
// the middle of a build). Several changes before that rebuild give one rebuild.
//
// A build that gives no view, or that fails, shows the host's error view for the element (an
// empty box without one) instead, inside a sliver adapter where a sliver is expected. The failure
// never goes past the wrapper.

#include "render/builder_kinds.h"

#include "element_parser/expressions/listenable.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class QuorlParamsWrapper final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QuorlParamsRef params{};
        // Builds the element's view from the parameters; may throw.
        std::function<tk::ViewPtr(const QuorlParamsRef&)> buildView{};
        std::optional<QString> elementName{};
        std::optional<QString> sourcePath{};
        std::int64_t sourceOffset = -1;
        // The builder is a sliver builder: a failed build is put into a sliver adapter.
        bool isSliver = false;
        // The reactive values that decide which children are included.
        std::vector<std::shared_ptr<QuorlListenable>> conditions{};
    };
    TK_VIEW_CLASS(QuorlParamsWrapper)
    TK_VIEW_FACTORY(QuorlParamsWrapper)
    explicit QuorlParamsWrapper(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    bool isSliver() const override { return m_props.isSliver; }
    // The wrappers of two elements of different names are matched as views of two classes.
    bool sameKindAs(const tk::View& other) const override
    {
        return static_cast<const QuorlParamsWrapper&>(other).m_props.elementName ==
               m_props.elementName;
    }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
