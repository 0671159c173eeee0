#pragma once

// A fixture for the overlay elements: the page shown as the first route of a navigator (so that
// dialogs and popovers have an overlay and dialogs a route to go on), inside an action handler
// that records the page's action texts; the document's variables at hand; the navigator API
// called as an expression calls it.

#include "element_test_support.h"

#include "element_parser/expressions/subscribe_variable.h"

#include <QStringList>

namespace quorl {
class QuorlAmbientScope;
}

namespace quorl::testing {

class OverlayPageTest : public ElementsTest {
protected:
    // Parses the markup and shows its page as the navigator's first route.
    void showPage(const QString& markup, tk::Size size = {400, 600});
    // Shows a view as the navigator's first route.
    void showRouteView(tk::ViewPtr view, tk::Size size = {400, 600});

    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const;
    void set(const QString& name, Value value);

    // Calls navigator.<operation>(arguments...) on the API of the scope (the default one if null)
    // and pumps a frame.
    void callNavigator(const QString& operation, ValueList arguments,
                       QuorlAmbientScope* scope = nullptr);
    // Pumps long enough for a route's entrance or exit.
    void settleRoute();
    // Whether a view shows the text.
    bool shows(const QString& text) const;

    // The action texts the page's handler heard, in order.
    QStringList pageActions;
};

} // namespace quorl::testing
