#pragma once

// A fixture for the layout and box builder tests: builds the first top-level element of a
// markup text with the builder the default register gives its name, around hand-made children
// that carry the fill flags a compiled child would.

#include "web_render/web_builder.h"
#include "web_render/web_node.h"
#include "web_render/web_register.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorl::testing {

struct Fills {
    bool width = false;
    bool height = false;
};

class BuilderTest : public WebTest {
protected:
    // A compiled child as a builder receives it: a "span" with the fill flags.
    WebNode* child(Fills fills = {})
    {
        WebNode* node = m_nodes.make(QStringLiteral("span"));
        node->fillsWidth = fills.width;
        node->fillsHeight = fills.height;
        return node;
    }

    // The node the registered single-child builder makes; null for no node.
    WebNode* build(const QString& markup, WebNode* compiledChild = nullptr)
    {
        parse(markup);
        const auto* builder =
            dynamic_cast<const WebWidgetBuilder*>(m_register.find(top(0)->name()));
        EXPECT_NE(builder, nullptr) << markup.toStdString();
        return builder ? builder->build(m_nodes, *top(0), compiledChild) : nullptr;
    }

    WebNode* buildMulti(const QString& markup, const std::vector<WebNode*>& children)
    {
        parse(markup);
        const auto* builder = dynamic_cast<const WebMultiBuilder*>(m_register.find(top(0)->name()));
        EXPECT_NE(builder, nullptr) << markup.toStdString();
        return builder ? builder->build(m_nodes, *top(0), children) : nullptr;
    }

    static QString dump(const WebNode* node)
    {
        return node ? dumpWebTree(*node) : QStringLiteral("(no node)\n");
    }

    WebRegister m_register = WebRegister::defaults();
};

} // namespace quorl::testing
