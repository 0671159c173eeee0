/*
 * Checks how a page's variables are sorted by who changes them: a constant, a value a handler
 * assigns in the browser, or one kept in storage. Each test parses a small markup text, analyses
 * the tree and looks its variables up again by name through `ElementRead::varAt`. The model is
 * then asked for their origin, name, script key and first value. It can also grow after the
 * analysis, by client data, by marks or by absorbing a second tree.
 */
#include "web_render/origin_model.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class OriginModelTest : public WebTest {};

TEST_F(OriginModelTest, Origins)
{
    // `a` is held by two boxes and assigned by a handler, `b` is only held, `s` and `t` sit in
    // Storage elements. Page variables are counted once each however often they are held, so the
    // model ends with four.
    parse(u"Page @a:0 @b:0 @s:0 @t:0\n  Box value:$a other:$b\n  Box onTap:() {a = 1; s = 3}\n"
          u"  Storage keep:$s scope:session\n  Storage keep:$t\n  @Mac $x\n    Box m:$a"_qs);
    const OriginModel model = OriginModel::analyze(*m_root);
    const QuorlElement& page = *top(0);
    const auto a = ElementRead::varAt(page, u"a"_qs);
    const auto b = ElementRead::varAt(page, u"b"_qs);
    const auto s = ElementRead::varAt(page, u"s"_qs);
    const auto t = ElementRead::varAt(page, u"t"_qs);
    ASSERT_TRUE(a && b && s && t);
    EXPECT_EQ(model.originOf(*a), VarOrigin::clientMutated);
    EXPECT_EQ(model.originOf(*b), VarOrigin::constant);
    // Held by a Storage element and assigned by a handler: client-mutated and still stored.
    EXPECT_EQ(model.originOf(*s), VarOrigin::clientMutated);
    EXPECT_TRUE(model.isStorage(*s));
    EXPECT_TRUE(model.isSessionScoped(*s));
    EXPECT_EQ(model.originOf(*t), VarOrigin::storage);
    EXPECT_FALSE(model.isSessionScoped(*t));
    // The first name met in document order is kept.
    EXPECT_EQ(model.nameOf(*a), u"a"_qs);
    EXPECT_EQ(model.pageVariables().size(), 4u);
}

TEST_F(OriginModelTest, AssignedButNotHeldStaysConstant)
{
    parse(u"Page @n:0\n  Box onTap:() {n = 2}"_qs);
    // The handler's element alone: no parameter there holds the variable it assigns.
    const OriginModel model = OriginModel::analyze(*top(0)->childElements().front());
    const auto n = ElementRead::varAt(*top(0), u"n"_qs);
    EXPECT_EQ(model.originOf(*n), VarOrigin::constant);
}

TEST_F(OriginModelTest, KeysAreNumberedPerPage)
{
    parse(u"Page @n:0 @k:0\n  Box count:$n again:$n\n  Box other:$k"_qs);
    const QuorlElement& column = *top(0);
    OriginModel model = OriginModel::analyze(*m_root);
    const auto n = ElementRead::varAt(column, u"n"_qs);
    const auto k = ElementRead::varAt(column, u"k"_qs);
    EXPECT_EQ(model.jsKey(*n), u"n_0"_qs);
    EXPECT_EQ(model.jsKey(*k), u"k_1"_qs);
    // A variable the analysis never met still gets a key, with the prefix `v` and the next free
    // number: `n` and `k` took 0 and 1, so this one is 2.
    const auto stranger = QuorlSubscribeVariable::create(Value(1));
    EXPECT_EQ(model.jsKey(*stranger), u"v_2"_qs);
    EXPECT_EQ(model.originOf(*stranger), VarOrigin::constant);

    // Client data replaces the first value of a variable the page already has, 5 for the declared
    // 0, and its name stays.
    model.addClientData(n, Value(5));
    EXPECT_EQ(model.initialValue(*n), Value(5));
    EXPECT_EQ(model.nameOf(*n), u"n"_qs);
    const auto data = QuorlSubscribeVariable::create(Value(0));
    model.addClientData(data, Value(1));
    EXPECT_EQ(model.jsKey(*data), u"d_3"_qs);
    EXPECT_EQ(model.originOf(*data), VarOrigin::clientMutated);

    // The same page compiled again gives the same keys.
    EXPECT_EQ(OriginModel::analyze(*m_root).jsKey(*k), u"k_1"_qs);
}

TEST_F(OriginModelTest, AbsorbAndMarkClientMutated)
{
    parse(u"Page @a:0\n  Box a:$a"_qs);
    OriginModel model = OriginModel::analyze(*m_root);
    const auto a = ElementRead::varAt(*top(0), u"a"_qs);
    const auto unknown = QuorlSubscribeVariable::create(Value());
    // The mark lands on `a` only; it does not turn an unmet variable into a page variable.
    model.markClientMutated({a, unknown});
    EXPECT_EQ(model.originOf(*a), VarOrigin::clientMutated);
    EXPECT_FALSE(model.isPageVariable(*unknown));

    const auto template_ = parse(u"Item @b:0\n  Box item:$b onTap:() {b = 2}"_qs);
    // `top(0)` now gives the Item element, so `b` can be looked up only after the second parse.
    const auto b = ElementRead::varAt(*top(0), u"b"_qs);
    model.absorb(*template_);
    EXPECT_TRUE(model.isPageVariable(*b));
    EXPECT_EQ(model.originOf(*b), VarOrigin::clientMutated);
}

} // namespace
} // namespace quorl::testing
