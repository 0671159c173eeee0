// The chat message surface: each reason for the native tile with its one "[chat]" line, seeding
// the variables only for a new map, and actions the panel declines travelling up.

#include "agent_chat/chat_message_surface.h"

#include "base/value_map.h"
#include "render/quorl_actions.h"
#include "testing/support/log_capture.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Variables = std::vector<std::pair<QString, Value>>;

// Holds what the tests share: the view tester, the two lists that tell which handler heard an
// action, and a log capture for the "chat" lines. The tester outlives each show() call, so a later
// call updates the surface already on screen instead of starting a new one, and the seeding tests
// depend on that.
class ChatMessageSurfaceTest : public ::testing::Test {
protected:
    // Wraps the surface in an AppRoot, with a QuorlActions handler between them unless outer is
    // false, and pumps the result. The variables pointer is passed on as given, so a caller
    // decides by reusing or copying it whether the surface sees the same map.
    void show(const QString& markup, std::shared_ptr<Variables> variables, bool outer = true)
    {
        tk::ViewPtr child = tk::make<ChatMessageSurface>({
            .markup = markup,
            .variables = std::move(variables),
            .fallback =
                [](tk::BuildContext&) { return tk::make<tk::Text>({.data = u"native"_qs}); },
            .onAction =
                [this](const QString& action) {
                    panelHeard << action;
                    // Takes only actions that start with "chat:"; a false answer is what lets an
                    // action travel up to the enclosing handler.
                    return action.startsWith(u"chat:");
                },
        });
        if (outer)
            child = tk::make<QuorlActions>({.onAction =
                                                [this](const QString& action) {
                                                    outerHeard << action;
                                                    return true;
                                                },
                                            .child = std::move(child)});
        tester.pumpView(tk::make<tk::AppRoot>({.child = std::move(child)}));
        tester.pump();
    }

    // Text is read from the built RichText views, not from the Text views asked for, so the native
    // tile and parsed markup are compared in the same way.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << static_cast<const tk::RichText&>(element->view()).props().text.toPlainText();
        return texts;
    }

    static std::shared_ptr<Variables> message(const QString& text)
    {
        Value msg = Value::map();
        msg.toMap()->insert(Value(u"text"_qs), Value(text));
        return std::make_shared<Variables>(Variables{{u"msg"_qs, msg}});
    }

    tk::ViewTester tester;
    QStringList panelHeard;
    QStringList outerHeard;
    testing::LogCapture log{u"chat"_qs};
};

TEST_F(ChatMessageSurfaceTest, EveryReasonShowsTheNativeTileWithOneLine)
{
    struct Case {
        const char* name;
        QString markup;
        QString reason;
    };
    const Case cases[] = {
        {"empty", QString(), u"пуст или не найден"_qs},
        {"blank", u" \n\t  "_qs, u"пуст или не найден"_qs},
        {"macros only", u"@Card\n  Text 'card'"_qs,
         u"в корне нечего рисовать — только макросы и импорты"_qs},
        {"imports and macros", u"import parts\n@Card\n  Text 'card'"_qs,
         u"в корне нечего рисовать — только макросы и импорты"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Replaces the surface with a plain text first, so every case starts from a new surface
        // and its log line can't depend on the state left by the case before.
        tester.pumpView(tk::make<tk::Text>({.data = u"reset"_qs}));
        show(c.markup, message(u"hi"_qs));
        EXPECT_EQ(shownTexts(), QStringList{u"native"_qs});
        // The whole list is compared, so a missing line, a second line or a wrong reason all fail.
        EXPECT_EQ(log.lines(), QStringList{u"[chat] chrome/chat_message.quorl: "_qs + c.reason +
                                           u" — показана нативная плитка"_qs});
    }
}

TEST_F(ChatMessageSurfaceTest, TheSameMapIsNotSeededAgainANewEqualOneIs)
{
    const QString markup = u"Text {msg.text}"_qs;
    std::shared_ptr<Variables> variables = message(u"one"_qs);
    show(markup, variables);
    ASSERT_EQ(shownTexts(), QStringList{u"one"_qs});
    EXPECT_TRUE(log.lines().isEmpty());

    // Changed behind the surface's back, handed over as the same object: not seeded.
    (*variables)[0].second = message(u"two"_qs)->front().second;
    // The pointer is the one passed before, although its value now says "two". The surface goes by
    // the identity of the map and not by its contents, so "one" stays.
    show(markup, variables);
    EXPECT_EQ(shownTexts(), QStringList{u"one"_qs});

    // A new map with the same contents: seeded.
    show(markup, std::make_shared<Variables>(*variables));
    EXPECT_EQ(shownTexts(), QStringList{u"two"_qs});

    // A new markup text parses again and binds the kept cells.
    show(u"Text {'> ' + msg.text}"_qs, std::make_shared<Variables>(*variables));
    EXPECT_EQ(shownTexts(), QStringList{u"> two"_qs});
}

TEST_F(ChatMessageSurfaceTest, AFailedSurfaceRecoversOnlyWithANewMarkup)
{
    show(QString(), message(u"one"_qs));
    ASSERT_EQ(shownTexts(), QStringList{u"native"_qs});
    show(QString(), message(u"two"_qs));
    EXPECT_EQ(shownTexts(), QStringList{u"native"_qs});
    // The second show brought a new map but the same empty markup, so the failure is neither
    // retried nor logged again.
    EXPECT_EQ(log.lines().size(), 1);
    show(u"Text {msg.text}"_qs, message(u"three"_qs));
    EXPECT_EQ(shownTexts(), QStringList{u"three"_qs});
}

TEST_F(ChatMessageSurfaceTest, DeclinedActionsTravelUpTakenOnesStay)
{
    const QString markup = u"Column\n"
                           u"  GestureDetector key:'tools' onTap:() {action('chat:tools:a')}\n"
                           u"    Text 'tools'\n"
                           u"  GestureDetector key:'other' onTap:() {action('open:x')}\n"
                           u"    Text 'other'\n"_qs;
    show(markup, message(u"x"_qs));
    tester.tap(tk::Finder::byKey(Value(u"tools"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"other"_qs)));
    tester.pump();
    // The panel hears both taps first, in order. Only "open:x" lacks the "chat:" prefix, so it
    // alone reaches the outer list.
    EXPECT_EQ(panelHeard, (QStringList{u"chat:tools:a"_qs, u"open:x"_qs}));
    EXPECT_EQ(outerHeard, QStringList{u"open:x"_qs});

    // Without an enclosing handler the declined action simply ends.
    panelHeard.clear();
    outerHeard.clear();
    show(markup, message(u"x"_qs), false);
    tester.tap(tk::Finder::byKey(Value(u"other"_qs)));
    tester.pump();
    EXPECT_EQ(panelHeard, QStringList{u"open:x"_qs});
    EXPECT_TRUE(outerHeard.isEmpty());
}

} // namespace
} // namespace quorl
