#pragma once

// "Records": reads one local record collection and publishes it to page variables (the rows,
// their count, whether it has loaded, a load error), shows its "loading", "error" or "ready"
// child, and follows every change the records controller publishes for the collection.
//
//   Records collection:'notes' data:@notes count:@count
//     Text 'Loading…' id:'loading'
//     Column id:'ready'
//       ...
//
// "collection" (else "name") names the collection; without one the element shows its "ready"
// child and reads nothing. Soft-deleted records are left out unless "includeDeleted" is true.
// The outputs must be variables when given (anything else fails the build).
//
// Engine thread only. A load that completes after the view was unmounted or reconfigured is
// dropped (request counter).

#include "render/builder_kinds.h"
#include "render/builders/lifecycle_slots.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>

namespace quorl {

class QuorlRecordsController;
class QuorlSubscribeVariable;

class QuorlRecordsBuilder final : public QuorlMultiWidgetBuilder,
                                  public QuorlNonVisualMixin,
                                  public QuorlVariantContainerMixin {
public:
    explicit QuorlRecordsBuilder(std::shared_ptr<QuorlRecordsController> controller)
        : m_controller(std::move(controller))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

private:
    std::shared_ptr<QuorlRecordsController> m_controller;
};

class QuorlRecordsWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString collection;
        std::shared_ptr<QuorlRecordsController> controller{};
        bool includeDeleted = false;
        std::shared_ptr<QuorlSubscribeVariable> data{};
        std::shared_ptr<QuorlSubscribeVariable> count{};
        std::shared_ptr<QuorlSubscribeVariable> loaded{};
        std::shared_ptr<QuorlSubscribeVariable> error{};
        QuorlLifecycleSlots slots{};
    };
    TK_VIEW_CLASS(QuorlRecordsWidget)
    TK_VIEW_FACTORY(QuorlRecordsWidget)
    explicit QuorlRecordsWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
