/*
 * Checks how the parameters of a parsed element are read: by key or index, converted to colours,
 * counts, extents and widget keys, or turned into callbacks. The usual path is to parse a short
 * text, mount the root and then its first element, and take QuorlParams from that element. Reads
 * that need a conversion may report a failure through a hook, which the fixture collects. Later
 * tests follow reactive variables from the markup through notifiers, snapshots and callbacks that
 * change them.
 */
#include "render_test_support.h"

#include "render/host_hooks.h"
#include "render/pipeline.h"
#include "render/quorl_actions.h"
#include "render/quorl_params.h"
#include "render/value_notifier.h"
#include "render/value_parser.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class ParamsTest : public RenderTest {
protected:
    // Collects the reports in order, so a test can also show that a read caused none.
    ParamsTest()
    {
        QuorlRegister::hooks().onParamCoerced = [this](const QuorlParamCoercion& report) {
            reports.push_back(report);
        };
    }

    // The parameters of the first top-level element of `text`, mounted.
    QuorlParamsRef paramsOf(const QString& text)
    {
        parse(text);
        // Mounting goes from the outside in, the root before its element, and both come before the
        // parameters are read.
        EXPECT_TRUE(root->setMountedToWidgetTree().has_value());
        EXPECT_TRUE(top()->setMountedToWidgetTree().has_value());
        return QuorlParams::fromElement(top());
    }

    std::vector<QuorlParamCoercion> reports;
};

TEST_F(ParamsTest, KeysAddressNamedValuesByTextAndPositionalValuesByIndex)
{
    QuorlParamsRef params = paramsOf(u"Box 'first' 2 width:10 height:20"_qs);
    // Only named values appear among the keys, in written order; the two positional ones are
    // reached by index alone.
    EXPECT_EQ(params->keys(), (QStringList{u"width"_qs, u"height"_qs}));
    EXPECT_EQ(params->rawValue(Value(0)), Value(u"first"_qs));
    EXPECT_EQ(params->rawValue(Value(1)), Value(2));
    EXPECT_TRUE(params->rawValue(Value(2)).isNull());
    EXPECT_TRUE(params->rawValue(Value(-1)).isNull());
    // An index has to be an integer value: 1.0 reads null although position 1 exists.
    EXPECT_TRUE(params->rawValue(Value(1.0)).isNull());
    EXPECT_TRUE(params->declares(u"height"_qs));
    EXPECT_FALSE(params->declares(u"depth"_qs));
    EXPECT_EQ(params->elementName(), u"Box"_qs);
}

TEST_F(ParamsTest, ColoursInEveryWrittenForm)
{
    struct Case {
        Value value;
        std::optional<std::uint32_t> color;
    };
    // Six digits after # get full alpha, while eight are read with the alpha first. Without a
    // prefix the text is plain hexadecimal with nothing added, so FF0000 becomes 0x00FF0000, with
    // alpha 0. Five digits, a space after # and non-hexadecimal letters are rejected.
    const Case cases[] = {
        {Value(u"#FF0000"_qs), 0xFFFF0000u},    {Value(u"#80ff0000"_qs), 0x80FF0000u},
        {Value(u"0xFF0000FF"_qs), 0xFF0000FFu}, {Value(std::int64_t(0xFF00FF00)), 0xFF00FF00u},
        {Value(u"FF0000"_qs), 0x00FF0000u},     {Value(u"#12345"_qs), std::nullopt},
        {Value(u"# FF0000"_qs), std::nullopt},  {Value(u"red"_qs), std::nullopt},
        {Value(u"#GG0000"_qs), std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the written value in a failure, since the cases share the same expectations.
        SCOPED_TRACE(valueToText(c.value).toStdString());
        const auto parsed = QuorlValueParser::tryParseColor(c.value);
        EXPECT_EQ(parsed.has_value(), c.color.has_value());
        if (parsed && c.color) {
            EXPECT_EQ(parsed->value(), *c.color);
        }
    }
}

TEST_F(ParamsTest, AnUnreadableColourIsReportedAndReadsTransparent)
{
    QuorlParamsRef params = paramsOf(u"Box color:'#12345' fill:'#00FF00'"_qs);
    EXPECT_EQ(params->getColor(Value(u"fill"_qs)), tk::Color(0xFF00FF00u));
    // An absent colour is nullopt and causes no report, unlike one that is present but unreadable,
    // which reads transparent and is reported.
    EXPECT_FALSE(params->getColor(Value(u"border"_qs)).has_value());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(params->getColor(Value(u"color"_qs)), tk::Color::transparent());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].expectedType, u"Color");
    EXPECT_EQ(reports[0].value, Value(u"#12345"_qs));
}

TEST_F(ParamsTest, WidgetKeys)
{
    auto keyOf = [this](const QString& text) { return paramsOf(text)->getWidgetKey(); };
    // A leading # makes a global key from the rest of the text. A lone # has no rest, so it stays
    // an ordinary value key holding "#".
    EXPECT_TRUE(tk::keysEqual(keyOf(u"Box key:'#a'"_qs), tk::globalValueKey(u"a"_qs)));
    EXPECT_TRUE(tk::keysEqual(keyOf(u"Box key:'#'"_qs), tk::valueKey(Value(u"#"_qs))));
    EXPECT_TRUE(tk::keysEqual(keyOf(u"Box key:7"_qs), tk::valueKey(Value(7))));
    EXPECT_EQ(keyOf(u"Box"_qs), nullptr);
    // Made again from the same text, the key is the same key.
    EXPECT_TRUE(tk::keysEqual(keyOf(u"Box key:'#form'"_qs), keyOf(u"Box key:'#form'"_qs)));
}

TEST_F(ParamsTest, CountsAndExtents)
{
    QuorlParamsRef params =
        paramsOf(u"Grid count:'many' negative:-5 items:3 extent:0 size:12.5"_qs);
    // The second argument is the fallback and the third the lower bound. The unreadable 'many'
    // gives 1 without a fallback and 2 with one, and -5 is raised to 1. An absent parameter stays
    // nullopt and does not take the bound.
    EXPECT_EQ(params->getCount(Value(u"count"_qs), std::nullopt, 1), 1);
    EXPECT_EQ(params->getCount(Value(u"absent"_qs), std::nullopt, 1), std::nullopt);
    EXPECT_EQ(params->getCount(Value(u"negative"_qs), std::nullopt, 1), 1);
    EXPECT_EQ(params->getCount(Value(u"items"_qs)), 3);
    EXPECT_EQ(params->getCount(Value(u"count"_qs), 2, 1), 2);
    // An extent of 0 counts as not given, while 12.5 passes unchanged.
    EXPECT_EQ(params->getExtent(Value(u"extent"_qs)), std::nullopt);
    EXPECT_EQ(params->getExtent(Value(u"size"_qs)), 12.5);
}

TEST_F(ParamsTest, ReactiveValuesDecideTheWrapper)
{
    // An expression over constants has nothing to listen to, so braces alone do not call for a
    // wrapper; reading a variable does.
    EXPECT_FALSE(paramsOf(u"Box width:{2 * 21} label:'x'"_qs)->isNeedWrapBuilder());
    EXPECT_TRUE(paramsOf(u"Box @count:0 label:{count}"_qs)->isNeedWrapBuilder());
    // A nested object's variable counts for the element that holds it.
    parse(u"Page @on:true\n  Box\n    #style visible:{on}"_qs);
    // The page declares `on`, so it is mounted before the box whose nested object reads it.
    ASSERT_TRUE(top()->setMountedToWidgetTree().has_value());
    QuorlElementRef box = static_cast<QuorlSingleElement&>(*top()).child();
    ASSERT_TRUE(box->setMountedToWidgetTree().has_value());
    QuorlParamsRef params = QuorlParams::fromElement(box);
    EXPECT_TRUE(params->isNeedWrapBuilder());
    EXPECT_EQ(params->listenables().size(), 1u);
}

TEST_F(ParamsTest, SubscriptionsNotifiersAndFixedSnapshots)
{
    QuorlParamsRef params = paramsOf(u"Field @text:'a' @flag:true size:3 label:{text}"_qs);
    const auto subscriptions = params->getSubscriptions();
    // Only the values declared with @ count, in written order. The `label` expression reads a
    // variable but is no subscription of its own.
    ASSERT_EQ(subscriptions.size(), 2u);
    EXPECT_EQ(subscriptions[0].first, u"text");
    EXPECT_EQ(subscriptions[1].first, u"flag");

    std::shared_ptr<QuorlValueNotifier> notifier = params->getValueNotifier(Value(u"text"_qs));
    ASSERT_TRUE(notifier);
    int heard = 0;
    QuorlListener listener = makeQuorlListener([&heard] { ++heard; });
    notifier->addListener(listener);
    // Adding the same listener twice registers it once, and setting an equal value notifies
    // nobody. Two additions and two calls with 'b' therefore give one notification.
    notifier->addListener(listener);
    notifier->setValue(Value(u"b"_qs));
    notifier->setValue(Value(u"b"_qs));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(notifier->toString(), u"<ValueNotifier:dynamic:b>");
    EXPECT_EQ(params->get<QString>(Value(u"label"_qs)), u"b"_qs);
    EXPECT_EQ(params->getValueNotifier(Value(u"size"_qs)), nullptr);

    // The snapshot keeps what the values were.
    auto fixed = params->getFinalParamsFromQuorlParams();
    notifier->setValue(Value(u"c"_qs));
    EXPECT_EQ(fixed->get<QString>(Value(u"text"_qs)), u"b"_qs);
    EXPECT_EQ(fixed->get<QString>(Value(u"label"_qs)), u"b"_qs);
    EXPECT_FALSE(fixed->isNeedWrapBuilder());
    EXPECT_EQ(params->get<QString>(Value(u"label"_qs)), u"c"_qs);
    notifier->removeListener(listener);
}

TEST_F(ParamsTest, VoidCallbacks)
{
    QStringList heard;
    parse(u"Page @n:0\n"
          "  Column\n"
          "    Box text:'save' empty:{n > 5 ? 'x' : ''} host:{action('x')} computed:{n < 5 ? 'ab' "
          ": ''}"
          " callback:() {n = n + 1} @bound:'open' number:3"_qs);
    // Goes down two levels, from the page to its Column and from there to the Box that holds the
    // callbacks.
    QuorlElementRef box = quorlIncludedChildren(*quorlIncludedChildren(*top()).front()).front();
    std::map<QString, QuorlVoidCallback> callbacks;
    // The callbacks are created during a build below QuorlActions and kept in a map, so that they
    // can be called after the frame.
    tester.pumpView(tk::make<QuorlActions>(
        {.onAction =
             [&heard](const QString& action) {
                 heard << action;
                 return true;
             },
         .child = tk::make<tk::Builder>({.builder = [&](tk::BuildContext&) -> tk::ViewPtr {
             // The page goes first because it declares `n`, which the expressions of the box read.
             mountQuorlElement(*top());
             mountQuorlElement(*box);
             QuorlParamsRef params = QuorlParams::fromElement(box);
             for (const char16_t* name : {u"text", u"empty", u"host", u"computed", u"callback",
                                          u"bound", u"number", u"absent"})
                 callbacks[QString::fromUtf16(name)] =
                     params->getVoidCallback(Value(QString::fromUtf16(name)));
             return tk::SizedBox::shrink();
         }})}));
    // The context comes from a widget below QuorlActions, so actions dispatched with it can reach
    // `onAction`.
    tk::BuildContext& context = *tester.element(tk::Finder::byType<tk::SizedBox>());

    // With n at 0, `n > 5` is false and the expression yields an empty text, which gives no
    // callback. A plain number and an absent parameter give none either.
    EXPECT_FALSE(callbacks[u"empty"_qs]);
    EXPECT_FALSE(callbacks[u"number"_qs]);
    EXPECT_FALSE(callbacks[u"absent"_qs]);
    // The order counts: `computed` runs while n is still 0, and `callback` then raises it to 1.
    // The latter dispatches no action, so five calls leave four entries in `heard`.
    for (const char16_t* name : {u"text", u"host", u"computed", u"callback", u"bound"}) {
        ASSERT_TRUE(callbacks[QString::fromUtf16(name)]) << QString::fromUtf16(name).toStdString();
        callbacks[QString::fromUtf16(name)](context);
    }
    // The host expression calls action() itself; the others dispatch their text.
    EXPECT_EQ(heard, (QStringList{u"save"_qs, u"x"_qs, u"ab"_qs, u"open"_qs}));
    EXPECT_EQ(QuorlParams::fromElement(top())->get<std::int64_t>(Value(u"n"_qs)), 1);
}

} // namespace
} // namespace quorl::testing
