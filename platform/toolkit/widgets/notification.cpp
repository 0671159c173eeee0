/*
 * Walks a notification up the parent chain from the dispatching element, offering it to listeners
 * until one handles it.
 */
#include "toolkit/widgets/notification.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/element.h"

namespace tk {

Notification::~Notification() = default;

void Notification::dispatch(BuildContext& context) const
{
    auto* element = dynamic_cast<Element*>(&context);
    if (!element)
        return;
    // Starts at the parent, so a listener on the dispatching element itself is not called.
    for (Element* ancestor = element->parent(); ancestor; ancestor = ancestor->parent()) {
        visitAncestor(*ancestor);
        // The static_cast below relies on this class match.
        if (&ancestor->view().viewClass() != &NotificationListener::kViewClass)
            continue;
        const auto& listener = static_cast<const NotificationListener&>(ancestor->view());
        if (!listener.props().onNotification)
            continue;
        // Stays false when the listener throws, so the walk goes on.
        bool handled = false;
        try {
            handled = listener.props().onNotification(*this);
        } catch (...) {
            reportIssue(IssueKind::Callback, u"A notification listener threw: " +
                                                 exceptionMessage(std::current_exception()));
        }
        if (handled)
            return;
    }
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::NotificationListener)
