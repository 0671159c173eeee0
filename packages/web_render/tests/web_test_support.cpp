#include "web_test_support.h"

#include "element_parser/functions/builtin_functions.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"

namespace quorl::testing {

WebTest::WebTest()
{
    registerBuiltinExpressionFunctions();
}

QuorlWebAmbientInputs WebTest::inputsWithPrimaryColour()
{
    QuorlWebAmbientInputs inputs;
    Value light = Value::map();
    Value colours = Value::map();
    colours.toMap()->insert(Value(u"primary"), Value(u"#6750A4"));
    light.toMap()->insert(Value(u"colors"), colours);
    inputs.light = light;
    return inputs;
}

std::shared_ptr<QuorlRootElement> WebTest::parse(const QString& markup)
{
    m_root = QuorlElementParser::fromString(markup);
    EXPECT_TRUE(mountSubtree(m_root).has_value());
    return m_root;
}

QuorlElementRef WebTest::top(std::size_t index) const
{
    const std::vector<QuorlElementRef> children = m_root->childElements();
    return index < children.size() ? children[index] : nullptr;
}

QuorlElementRef WebTest::object(const QString& markup, const QString& name)
{
    parse(markup);
    return ElementRead::objAt(*top(), name);
}

} // namespace quorl::testing
