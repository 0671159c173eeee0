/*
 * Checks how a tool's question input becomes AskQuestion values and how a card made from them is
 * answered. The controller writes its state into the message list it was given and reports changes
 * through a callback, so the card tests read the messages and count the calls. A card goes from
 * show() through ticks and one recorded answer per step to close() or lock().
 */
#include "agent_model/ask_card_controller.h"
#include "agent_model/ask_question.h"

#include "base/json.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Dereferences the result unchecked, so `text` must be valid JSON.
Value askInput(const char* text)
{
    return *decodeJsonUtf8(QByteArray(text));
}

TEST(AskQuestion, ParsesTheToolInput)
{
    // The first input covers the lenient side: the question is trimmed, the blank option dropped,
    // numbers and booleans turned into text, and the entry without a question skipped. Input with
    // no usable question gives an empty list, not an error.
    const struct {
        const char* input;
        std::vector<QString> texts;
    } cases[] = {
        {R"({"questions":[{"question":" Which colour? ","options":["Red"," ",3, 2.5,true]},{"options":["x"]},{"question":"Size?","multiSelect":true}]})",
         {u"AskQuestion(Which colour?, options: [Red, 3, 2.5, true], multiSelect: false)"_qs,
          u"AskQuestion(Size?, options: [], multiSelect: true)"_qs}},
        {R"({"question":"Proceed?","options":["Yes","No"]})",
         {u"AskQuestion(Proceed?, options: [Yes, No], multiSelect: false)"_qs}},
        {R"({"options":["Yes"]})", {}},
        {R"({"questions":[]})", {}},
        {R"({"questions":["not a map",{"question":"   "}]})", {}},
    };
    for (const auto& c : cases) {
        Result<std::vector<AskQuestion>> parsed = AskQuestion::parseAll(askInput(c.input));
        ASSERT_TRUE(parsed) << c.input;
        std::vector<QString> texts;
        for (const AskQuestion& q : *parsed)
            texts.push_back(q.toText());
        EXPECT_EQ(texts, c.texts) << c.input;
    }
}

TEST(AskQuestion, WrongKindsAreErrors)
{
    // A value of the wrong kind is an error, unlike a missing one: here a number as question, a
    // string as options and a string as multiSelect.
    for (const char* input : {R"({"question":5})", R"({"question":"q","options":"a"})",
                              R"({"questions":[{"question":"q","multiSelect":"yes"}]})"}) {
        Result<std::vector<AskQuestion>> parsed = AskQuestion::parseAll(askInput(input));
        ASSERT_FALSE(parsed) << input;
        EXPECT_EQ(parsed.error().kind, QStringLiteral("ask.input"));
    }
}

class AskCardTest : public ::testing::Test {
protected:
    // Must stay declared before `cards`, which is constructed with this list.
    AgentMessageList messages;
    int changes = 0;
    AskCardController cards{messages, [this] { ++changes; }};
    const std::vector<AskQuestion> two = {{u"Colour?"_qs, {u"Red"_qs, u"Blue"_qs}, true},
                                          {u"Size?"_qs, {}, false}};

    // The newest message, so after a second show() this is the second card.
    const AgentChatMessage& card() const { return messages.back(); }
};

TEST_F(AskCardTest, ACardIsAnsweredStepByStep)
{
    cards.show(u"ask1"_qs, two);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(card().text, QString()) << "two questions: no message text";
    EXPECT_EQ(card().role, AgentMessageRole::agent);
    EXPECT_EQ(changes, 1);

    // Ticking Red, Blue and Red again leaves only Blue, as the second Red takes the first one
    // back.
    cards.toggleTick(0, u"Red"_qs);
    cards.toggleTick(0, u"Blue"_qs);
    cards.toggleTick(0, u"Red"_qs);
    EXPECT_EQ(card().clarificationTicks, QStringList{u"Blue"_qs});
    cards.toggleTick(1, u"Red"_qs);
    EXPECT_EQ(card().clarificationTicks, QStringList{u"Blue"_qs}) << "not the current step";

    EXPECT_FALSE(cards.recordStep(1, u"L"_qs)) << "a later step is not current";
    EXPECT_FALSE(cards.recordStep(0, u"Blue"_qs));
    EXPECT_EQ(card().clarificationAnswers, QStringList{u"Blue"_qs});
    EXPECT_EQ(card().clarificationTicks, QStringList()) << "recording clears the ticks";
    // The last step returns the answers of all steps, while earlier ones return nothing. The card
    // stays open until close() is called.
    std::optional<QStringList> all = cards.recordStep(1, u"L"_qs);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (QStringList{u"Blue"_qs, u"L"_qs}));
    EXPECT_TRUE(cards.hasOpenCard());

    // Closing stores the joined answer in the message and hands back the questions, which
    // compose() pairs with the answers by position.
    std::optional<std::vector<AskQuestion>> questions = cards.close(all->join(u" · "));
    ASSERT_TRUE(questions);
    EXPECT_EQ(card().clarificationAnswer, u"Blue · L"_qs);
    EXPECT_EQ(AskCardController::compose(*questions, *all),
              u"Ответ на «Colour?»: Blue\nОтвет на «Size?»: L"_qs);
    EXPECT_FALSE(cards.hasOpenCard());
    EXPECT_FALSE(cards.close(u"x"_qs)) << "no card open";
}

TEST_F(AskCardTest, ANewCardLocksTheOpenOne)
{
    cards.show(u"ask1"_qs, two);
    // Showing a second card locks the first with a dash, so it can no longer be left waiting. A
    // single question also becomes the message text, unlike the pair above.
    cards.show(u"ask2"_qs, {{u"Proceed?"_qs, {}, false}});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].clarificationAnswer, u"—"_qs);
    EXPECT_EQ(messages[1].text, u"Proceed?"_qs);
    cards.lock(u"ask2"_qs, QString());
    EXPECT_EQ(messages[1].clarificationAnswer, u"—"_qs) << "an empty answer locks with a dash";
    const int before = changes;
    // An unknown id changes nothing and so must not call back.
    cards.lock(u"missing"_qs, u"x"_qs);
    EXPECT_EQ(changes, before);
}

// With two questions and one answer, the second line gets a dash instead of being left out.
TEST(AskCardController, ComposeMarksMissingAnswers)
{
    EXPECT_EQ(
        AskCardController::compose({{u"A?"_qs, {}, false}, {u"B?"_qs, {}, false}}, {u"yes"_qs}),
        u"Ответ на «A?»: yes\nОтвет на «B?»: —"_qs);
}

} // namespace
} // namespace quorl
