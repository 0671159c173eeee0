/*
 * Renders parsed markup headless and lets a test look at the result from outside. The show call
 * parses into the root and renders it; reshow renders that same root again, so variables and
 * listeners carry over. Lookups walk the parsed elements and not the views, which is why a
 * variable can still be read after its views are gone. Counters live in a map owned by the
 * harness, and their listeners are taken off at the end.
 */
#include "data_element_harness.h"

#include "render/document_render.h"
#include "render/element_register.h"
#include "render/quorl_actions.h"
#include "render/quorl_params.h"

#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

// GoogleTest finds this by argument-dependent lookup when an expectation fails, so it has to stay
// in the namespace of Value.
void PrintTo(const Value& value, std::ostream* os)
{
    *os << typeDisplayName(value).toStdString() << ' ' << valueToText(value).toStdString();
}

} // namespace quorl

namespace quorl::testing {

namespace {

// Searches depth first, an element's own parameters before its children, and returns the first
// match; with the same name declared twice, the earlier one in the document wins.
std::shared_ptr<QuorlSubscribeVariable> declaredIn(const QuorlElement& element, const QString& name)
{
    if (std::shared_ptr<QuorlSubscribeVariable> found =
            quorlVariableOf(element.params().value(Value(name))))
        return found;
    for (const QuorlElementRef& child : element.childElements()) {
        if (std::shared_ptr<QuorlSubscribeVariable> found = declaredIn(*child, name))
            return found;
    }
    return nullptr;
}

} // namespace

DataElementHarness::DataElementHarness() = default;

// The listeners refer to counters inside the map, so they are removed here, while the map and the
// root still exist.
DataElementHarness::~DataElementHarness()
{
    for (auto& [name, counter] : m_counts) {
        if (std::shared_ptr<QuorlSubscribeVariable> declared = variable(name))
            declared->removeListener(counter.listener);
    }
}

void DataElementHarness::registerBuilder(QuorlElementBuilderRef builder)
{
    QuorlRegister::instance().addAllBuilders({std::move(builder)});
}

void DataElementHarness::show(const QString& markup, tk::Size size)
{
    root = QuorlElementParser::fromString(markup);
    reshow(size);
}

void DataElementHarness::reshow(tk::Size size)
{
    tk::ViewPtr document = quorlDocumentView(root);
    if (wrap)
        document = wrap(std::move(document));
    tester.pumpView(
        tk::make<tk::AppRoot>({.child = tk::make<QuorlActions>({.onAction =
                                                                    [this](const QString& action) {
                                                                        // The text is recorded before the host is asked, so
                                                                        // refused actions appear in the list too.
                                                                        heardActions << action;
                                                                        return !hostHandles ||
                                                                               hostHandles(action);
                                                                    },
                                                                .child = std::move(document)})}),
        size);
}

std::shared_ptr<QuorlSubscribeVariable> DataElementHarness::variable(const QString& name) const
{
    return root ? declaredIn(*root, name) : nullptr;
}

Value DataElementHarness::value(const QString& name) const
{
    const std::shared_ptr<QuorlSubscribeVariable> declared = variable(name);
    EXPECT_TRUE(declared) << "no variable " << name.toStdString();
    // The failed expectation does not stop the test, hence the empty value as a fallback.
    return declared ? declared->value() : Value();
}

NotificationCount& DataElementHarness::notifications(const QString& name)
{
    // The listener keeps this reference, which later insertions leave valid because a std::map
    // does not move its entries.
    NotificationCount& counter = m_counts[name];
    const std::shared_ptr<QuorlSubscribeVariable> declared = variable(name);
    EXPECT_TRUE(declared) << "no variable " << name.toStdString();
    // Asking again for a counted name returns the running counter; a second listener would count
    // each change twice.
    if (declared && !counter.listener) {
        counter.listener = makeQuorlListener([&counter] { ++counter.count; });
        declared->addListener(counter.listener);
    }
    return counter;
}

QStringList DataElementHarness::shownTexts() const
{
    QStringList texts;
    for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
        texts << static_cast<const tk::RichText&>(element->view()).props().text.toPlainText();
    return texts;
}

void DataElementHarness::callRootCallback(const QString& name)
{
    const std::shared_ptr<QuorlCallbackVariable> callback =
        QuorlParams::fromElement(root)->getCallbackVariable(Value(name));
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(callback) << "no callback " << name.toStdString();
    EXPECT_TRUE(callback->call().has_value());
    tester.pump();
}

} // namespace quorl::testing
