#pragma once

// "AppUpdate": which content revision the app runs, whether a newer one waits, and actions to
// apply it and to check for one. The outputs follow the application's update source while it
// changes; without a source (the preview) every output is none, "pending" false, and there are no
// actions. Shows its "ready" child whatever the status.
//
//   AppUpdate pending:@waiting apply:@apply
//     Button id:'ready' if:{waiting} onPressed:{apply()}
//       Text 'Restart with the new version'
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/builders/lifecycle_slots.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class QuorlAppUpdateInterface;
class QuorlSubscribeVariable;

class QuorlAppUpdateBuilder final : public QuorlMultiWidgetBuilder,
                                    public QuorlNonVisualMixin,
                                    public QuorlVariantContainerMixin {
public:
    using SourceGetter = std::function<std::shared_ptr<QuorlAppUpdateInterface>()>;
    explicit QuorlAppUpdateBuilder(SourceGetter source)
        : m_source(std::move(source))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

    // The output names, in the order they are published.
    static const std::vector<QString>& outputNames();

private:
    SourceGetter m_source;
};

class QuorlAppUpdateWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlAppUpdateInterface> source{};
        QuorlLifecycleSlots slots{};
        // By output name; a missing output is null.
        std::vector<std::pair<QString, std::shared_ptr<QuorlSubscribeVariable>>> outputs{};
    };
    TK_VIEW_CLASS(QuorlAppUpdateWidget)
    TK_VIEW_FACTORY(QuorlAppUpdateWidget)
    explicit QuorlAppUpdateWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
