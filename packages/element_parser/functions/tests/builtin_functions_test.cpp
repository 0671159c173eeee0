// The registration of the whole function library.

#include "element_parser/functions/builtin_functions.h"

#include "element_parser/expressions/expression_context.h"

#include "element_parser/testing/expression_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class BuiltinFunctionsTest : public testing::ExpressionTest {};

TEST_F(BuiltinFunctionsTest, GroupsJoinTheTableInTheirOrderWithTheActionLast)
{
    registerBuiltinExpressionFunctions();
    const QStringList& names = QuorlExpressionContext::functionNames();
    // The first name of each group, in registration order.
    const QStringList groupStarts = {u"print"_qs,      u"listOf"_qs, u"round"_qs,
                                     u"jsonEncode"_qs, u"num"_qs,    u"first"_qs,
                                     u"map"_qs,        u"now"_qs,    u"action"_qs};
    // Starting at -1 makes a missing name fail as well, because indexOf then returns -1, which is
    // never greater than the previous position.
    qsizetype previous = -1;
    for (const QString& name : groupStarts) {
        SCOPED_TRACE(name.toStdString());
        const qsizetype at = names.indexOf(name);
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_EQ(names.last(), u"action"_qs);
    // One term for each group in the order of groupStarts, 93 in total; a function added to a
    // group has to raise that group's term.
    EXPECT_EQ(names.size(), 17 + 20 + 17 + 2 + 5 + 9 + 10 + 12 + 1);
    QStringList unique = names;
    // The names are copied first because removeDuplicates edits its list; it returns how many
    // entries it dropped.
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

} // namespace
} // namespace quorl
