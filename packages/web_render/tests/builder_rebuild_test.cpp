#include "web_render/web_builder.h"

#include "element_parser/markup/root_element.h"
#include "web_render/web_node.h"
#include "web_render/web_register.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The style probe builds a node again after writing sample values into the element: a builder
// must give the same node for the same parameters, and change nothing it reads.
class BuilderRebuildTest : public WebTest {};

TEST_F(BuilderRebuildTest, EveryRegisteredBuilderBuildsEqualNodesTwice)
{
    const WebRegister builders = WebRegister::defaults();
    int built = 0;
    for (const QString& name : builders.names()) {
        const WebBuilder* builder = builders.find(name);
        if (!builder || builder->isPending())
            continue;
        parse(name + u" width:120 height:40 color:'#FF6750A4' value:0.4 opacity:0.5 spacing:8 "
                     u"direction:horizontal text:'Label' duration:200\n"
                     u"  #padding all 8\n"
                     u"  #decoration color:'#FFE8DEF8'\n"
                     u"  Text 'child'"_qs);
        QuorlElement& element = *m_root->childElements().front();
        WebNodeArena arena;
        const auto buildOnce = [&]() -> QString {
            WebNode* child = arena.make(u"span"_qs);
            child->text = u"child"_qs;
            WebNode* node = nullptr;
            if (builder->kind() == WebBuilder::Kind::multi)
                node = static_cast<const WebMultiBuilder&>(*builder).build(arena, element, {child});
            else
                node = static_cast<const WebWidgetBuilder&>(*builder).build(arena, element, child);
            return node ? dumpWebTree(*node) : QString();
        };
        const QString first = buildOnce();
        const QString second = buildOnce();
        EXPECT_EQ(first, second) << name.toStdString();
        if (!first.isEmpty())
            ++built;
    }
    // The loop must reach the builders, or it checks nothing.
    EXPECT_GE(built, 60);
}

} // namespace
} // namespace quorl::testing
