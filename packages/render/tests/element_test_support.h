#pragma once

// A fixture for the element builders: the default register with the real builders (not the
// counting stand-ins of RenderTest), markup shown the way "quorl render" shows a page (the
// document view under an app root), coercion reports collected.

#include "render_test_support.h"

#include "render/render_reports.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/element.h"

#include "toolkit/foundation/geometry.h"

#include <vector>

namespace quorl::testing {

class ElementsTest : public RenderTest {
protected:
    ElementsTest();

    // Parses the markup and shows its page at the size.
    void show(const QString& markup, tk::Size size = {400, 300});
    // Shows the page last parsed again at another size (a window resize).
    void resize(tk::Size size);
    // The box of the view keyed with the text, in page coordinates.
    tk::Rect rectOf(const QString& key) const;
    // The views of type V in the tree.
    template <class V> std::vector<const V*> viewsOf() const
    {
        std::vector<const V*> views;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<V>()))
            views.push_back(&static_cast<const V&>(element->view()));
        return views;
    }
    // The texts of the page's paragraphs, in tree order.
    QStringList shownTexts() const;
    // The current value of the shown document's variable of that name.
    Value variableValue(const QString& name) const;
    // The parameters of the reports taken so far, in order (and forgets them).
    QStringList takeReportedParams();

    std::vector<QuorlParamCoercion> reports;
};

} // namespace quorl::testing
