// The web site's service elements as the native renderer shows them: the room they take, the
// neutral outputs and the APIs that do nothing.

#include "element_test_support.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

class WebServiceElementsTest : public ElementsTest {
protected:
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }
};

TEST_F(WebServiceElementsTest, AnEmbedTakesItsResolvedSizeAndNothingWithoutOne)
{
    // The 400 by 300 surface gives the percentage something to resolve against: 50% of 400 is the
    // width of 200 expected below. The start alignment lets children keep their own widths.
    show(u"Column crossAxisAlignment:'start'\n"
         "  HtmlEmbed src:'https://a.example' width:'50%' height:40 key:'sized'\n"
         "  HtmlEmbed src:'https://a.example' width:120 key:'wide'\n"
         "  HtmlEmbed '<b>hi</b>' key:'none'\n"
         "  Script src:'https://a.example/x.js' async:true key:'script'\n"
         "  Consent title:'Cookies' key:'consent'\n"_qs,
         {400, 300});
    EXPECT_EQ(rectOf(u"sized"_qs).size(), (tk::Size{200, 40}));
    EXPECT_EQ(rectOf(u"wide"_qs).width(), 120);
    for (const QString& key : {u"none"_qs, u"script"_qs, u"consent"_qs})
        EXPECT_EQ(rectOf(key).size(), tk::Size::zero()) << key.toStdString();
}

TEST_F(WebServiceElementsTest, ACaptchaClearsItsTokenSilentlyAndVerifiesNothing)
{
    show(u"@token:'old'\n@failed:null\n@verify:null\n"
         "Captcha token:$token failed:$failed verify:$verify\n  Text 'form'\n"_qs);
    // Showing the captcha has already replaced the initial values: token went from 'old' to empty
    // text and failed from null to false.
    EXPECT_EQ(variable(u"token"_qs)->value(), Value(QString()));
    EXPECT_EQ(variable(u"failed"_qs)->value(), Value(false));
    auto verify = variable(u"verify"_qs)->value().hostAs<QuorlCallbackVariable>();
    ASSERT_TRUE(verify);
    int heard = 0;
    // Added after show(), so the count covers just the verify call and the pump that follows.
    const QuorlListener listener = makeQuorlListener([&heard] { ++heard; });
    variable(u"token"_qs)->addListener(listener);
    const Result<Value> verified = verify->call();
    ASSERT_TRUE(verified.has_value());
    EXPECT_TRUE(verified->isNull());
    // Pumping before the count is read gives a notification deferred to the next frame the chance
    // to arrive.
    tester.pump();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(variable(u"token"_qs)->value(), Value(QString()));
    variable(u"token"_qs)->removeListener(listener);
}

TEST_F(WebServiceElementsTest, TheConsentAndAnalyticsApisAnswerNothing)
{
    // Comparing the call results with null turns them into true or false, so a null answer shows
    // up as text that can be checked.
    show(u"Column\n"
         "  Text {'analytics ' + consent.analytics}\n"
         "  Text {'marketing ' + consent.marketing}\n"
         "  Text {'necessary ' + consent.necessary}\n"
         "  Text {'accepted ' + (consent.acceptAll() == null)}\n"
         "  Text {'goal ' + (analytics.goal('signup', 3) == null)}\n"_qs);
    QStringList texts;
    for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
        texts << paragraph->props().text.toPlainText();
    EXPECT_EQ(texts, (QStringList{u"analytics false"_qs, u"marketing false"_qs,
                                  u"necessary true"_qs, u"accepted true"_qs, u"goal true"_qs}));
}

} // namespace
} // namespace quorl::testing
