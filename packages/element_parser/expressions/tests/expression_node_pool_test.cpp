// The node pool: every node keeps its own place however many an expression makes, every node is
// destroyed with the pool (or when it is cleared for the next prepare), and expressions of many
// nodes, which outgrow the pool's own room, compile and evaluate as short ones do.

#include "element_parser/expressions/expression_nodes.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"

#include "element_parser/testing/expression_test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorl {
namespace {

// Makes `count` nodes of three sizes in turn, each telling its index, and checks them all once
// all are made: a node placed over another would show the other's index.
void fillAndCheck(ExpressionNodePool& pool, int count,
                  const std::shared_ptr<QuorlSubscribeVariable>& variable)
{
    std::vector<AlgorithmNode*> made;
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0:
            made.push_back(pool.make<ValueNode>(Value(QString::number(i))));
            break;
        case 1:
            made.push_back(pool.make<VariableNode>(variable));
            break;
        default:
            made.push_back(pool.make<ListLiteralNode>(NodeList(std::size_t(i % 7), nullptr)));
            break;
        }
    }
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        AlgorithmNode* node = made[std::size_t(i)];
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(node) % alignof(std::max_align_t), 0u);
        switch (i % 3) {
        case 0:
            ASSERT_EQ(node->kind(), NodeKind::ValueNode);
            EXPECT_EQ(static_cast<ValueNode*>(node)->value, Value(QString::number(i)));
            break;
        case 1:
            ASSERT_EQ(node->kind(), NodeKind::VariableNode);
            EXPECT_EQ(static_cast<VariableNode*>(node)->variable, variable);
            break;
        default:
            ASSERT_EQ(node->kind(), NodeKind::ListLiteralNode);
            EXPECT_EQ(static_cast<ListLiteralNode*>(node)->items.size(), std::size_t(i % 7));
            break;
        }
    }
}

// Variables need the engine the fixture makes.
class ExpressionNodePoolTest : public testing::MarkupTest {};

TEST_F(ExpressionNodePoolTest, NodesKeepTheirPlacesAndDieWithThePoolOrItsClearing)
{
    // None, a few (the pool's own room), and enough for several blocks of growing size.
    for (int count : {0, 1, 5, 40, 700}) {
        SCOPED_TRACE(count);
        auto variable = QuorlSubscribeVariable::create(Value(1));
        const long heldByNodes = (count + 1) / 3;
        {
            ExpressionNodePool pool;
            fillAndCheck(pool, count, variable);
            EXPECT_EQ(variable.use_count(), 1 + heldByNodes);
            pool.clear();
            EXPECT_EQ(variable.use_count(), 1);
            // A cleared pool serves the next prepare from its start again.
            fillAndCheck(pool, count, variable);
            EXPECT_EQ(variable.use_count(), 1 + heldByNodes);
        }
        EXPECT_EQ(variable.use_count(), 1);
    }
}

class LongExpressionTest : public testing::ExpressionTest {};

TEST_F(LongExpressionTest, AnExpressionOfManyNodesCompilesAndEvaluatesAsAShortOneDoes)
{
    setScope(QStringLiteral("@one:1"));
    for (int terms : {1, 3, 30, 400}) {
        SCOPED_TRACE(terms);
        QString source = QStringLiteral("one");
        for (int i = 1; i < terms; ++i)
            source += QStringLiteral(" + one");
        EXPECT_EQ(valueOf(source), Value(terms));
        // Prepared again, into the same pool: the earlier trees go, the new ones are whole.
        Result<Value> again = m_context->prepare(*m_probe);
        ASSERT_TRUE(again.has_value());
        const auto expression = again->hostAs<QuorlExpressionContext>();
        ASSERT_TRUE(expression);
        EXPECT_EQ(expression->evaluate().value_or(Value()), Value(terms));
    }
}

} // namespace
} // namespace quorl
