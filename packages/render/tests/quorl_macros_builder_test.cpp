/*
 * Checks when a macro instance is kept and when it is replaced as its arguments change. Each test
 * pumps a QuorlMacrosBuilder, remembers the root element of the instance it made, pumps again with
 * other arguments and compares the root pointers. An equal pointer means the instance was updated
 * in place, a different one that it was built anew. The two macro definitions come from one parse
 * in the fixture and are shared by the calls within a test.
 */
#include "render_test_support.h"

#include "render/quorl_builder.h"
#include "render/quorl_macros_builder.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"

#include "toolkit/widgets/element.h"

#include <gtest/gtest.h>

namespace quorl::testing {
// Named rather than anonymous: unity builds compile test files together.
namespace quorl_macros_builder_test {

// Searches depth first, testing the element itself before its children, and stops at the first
// match. Null child references are skipped.
bool holdsElementNamed(const QuorlElement& element, const QString& name)
{
    if (element.name() == name)
        return true;
    for (const QuorlElementRef& child : element.childElements()) {
        if (child && holdsElementNamed(*child, name))
            return true;
    }
    return false;
}

class QuorlMacrosBuilderTest : public RenderTest {
protected:
    QuorlMacrosBuilderTest()
    {
        // The order of the definitions in this text matters: the casts below pick them by position
        // and are unchecked, so Item has to stay first and Shell second.
        parse(u"@Item $label\n  Text $label\n@Shell\n  Column"_qs);
        item = std::static_pointer_cast<QuorlMacrosElement>(root->children()[0]);
        shell = std::static_pointer_cast<QuorlMacrosElement>(root->children()[1]);
    }

    void show(std::shared_ptr<QuorlMacrosElement> definition, QuorlMacroArguments params,
              std::optional<QString> childName = std::nullopt)
    {
        tester.pumpView(tk::make<QuorlMacrosBuilder>({.macroTemplate = std::move(definition),
                                                      .params = std::move(params),
                                                      .childName = std::move(childName)}));
    }
    // The instance's root element.
    QuorlRootElement* instance() const
    {
        // Gives null unless exactly one QuorlBuilder is mounted, so a caller that needs an
        // instance should assert it before dereferencing.
        const auto hosts = tester.findAll(tk::Finder::byType<QuorlBuilder>());
        return hosts.size() == 1
                   ? static_cast<const QuorlBuilder&>(hosts[0]->view()).props().root.get()
                   : nullptr;
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    std::shared_ptr<QuorlMacrosElement> item;
    std::shared_ptr<QuorlMacrosElement> shell;
};

// Each call creates a separate variable, so two calls with equal text still pass different
// objects.
Value variableHolding(const QString& text)
{
    return Value(HostRef(QuorlSubscribeVariable::create(Value(text))));
}

TEST_F(QuorlMacrosBuilderTest, PlainArgumentsInstantiateTheMacro)
{
    show(item, {{u"label"_qs, Value(u"first"_qs)}});
    EXPECT_TRUE(shows(u"first"_qs));
    QuorlRootElement* before = instance();

    // The same plain value keeps the instance; another one builds a new instance.
    show(item, {{u"label"_qs, Value(u"first"_qs)}});
    EXPECT_EQ(instance(), before);
    show(item, {{u"label"_qs, Value(u"second"_qs)}});
    EXPECT_NE(instance(), before);
    EXPECT_TRUE(shows(u"second"_qs));
}

TEST_F(QuorlMacrosBuilderTest, ReactiveArgumentsUpdateInPlaceAfterTheFrame)
{
    show(item, {{u"label"_qs, variableHolding(u"one"_qs)}});
    EXPECT_TRUE(shows(u"one"_qs));
    QuorlRootElement* before = instance();

    // This is a new variable, not a new value in the old one; the existing instance has to take
    // over its value.
    show(item, {{u"label"_qs, variableHolding(u"two"_qs)}});
    // The new value reaches the instance after the frame that received it, so one more frame is
    // needed before the text shows.
    tester.pump();
    EXPECT_EQ(instance(), before);
    EXPECT_TRUE(shows(u"two"_qs));
    EXPECT_FALSE(shows(u"one"_qs));
}

TEST_F(QuorlMacrosBuilderTest, ChangesOtherThanReactiveValuesRebuild)
{
    struct Case {
        const char* name;
        QuorlMacroArguments next;
    };
    // Each case starts from one reactive `label` and changes one thing: the kind of value, the
    // name or the number of arguments.
    const Case cases[] = {
        {"reactive turned plain", {{u"label"_qs, Value(u"x"_qs)}}},
        {"another argument name", {{u"title"_qs, variableHolding(u"x"_qs)}}},
        {"one more argument", {{u"label"_qs, variableHolding(u"x"_qs)}, {u"extra"_qs, Value(1)}}},
    };
    for (const Case& c : cases) {
        // Restores the reactive starting point, so that each case is compared with its own
        // instance and not with the previous case's result.
        show(item, {{u"label"_qs, variableHolding(u"start"_qs)}});
        QuorlRootElement* before = instance();
        show(item, c.next);
        EXPECT_NE(instance(), before) << c.name;
    }
}

TEST_F(QuorlMacrosBuilderTest, ChildNameAddsAnEmptyContentElement)
{
    // Shell's Column has no children of its own, so the named element can only come from
    // `childName`. A different name later gives a new instance, although the definition and
    // arguments are the same.
    show(shell, {}, u"AppContent"_qs);
    ASSERT_TRUE(instance());
    EXPECT_TRUE(holdsElementNamed(*instance(), u"AppContent"_qs));
    QuorlRootElement* before = instance();
    show(shell, {}, u"OtherContent"_qs);
    EXPECT_NE(instance(), before);
}

} // namespace quorl_macros_builder_test
} // namespace quorl::testing
