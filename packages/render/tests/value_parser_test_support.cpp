/*
 * Mounts parsed markup, root first, and hands out the first element's parameters, while a hook on
 * the shared register collects coercion reports for the fixture's lifetime.
 */
#include "value_parser_test_support.h"

#include "render/element_register.h"
#include "render/host_hooks.h"

namespace quorl::testing {

ValueParserTest::ValueParserTest()
{
    QuorlRegister::hooks().onParamCoerced = [this](const QuorlParamCoercion& report) {
        reports.push_back(report);
    };
}

ValueParserTest::~ValueParserTest()
{
    // The hook captures this, so it must not outlive the fixture.
    QuorlRegister::hooks().onParamCoerced = nullptr;
}

QuorlParamsRef ValueParserTest::paramsOf(const QString& markup)
{
    parse(markup);
    EXPECT_TRUE(root->setMountedToWidgetTree().has_value());
    EXPECT_TRUE(top()->setMountedToWidgetTree().has_value());
    return QuorlParams::fromElement(top());
}

QuorlParamsRef ValueParserTest::objectOf(const QString& markup, const QString& key)
{
    return paramsOf(markup)->get<QuorlParamsRef>(Value(key)).value_or(nullptr);
}

} // namespace quorl::testing
