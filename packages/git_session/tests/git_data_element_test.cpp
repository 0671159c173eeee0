// The GitData element on a shown document over a session without a repository: the draft is
// written into the message variable only when the session's draft moved (typing is never
// overwritten by its echo), bound variables get it again, every change of the session reaches
// the screen, and a literal under one of its names fails the element alone.

#include "data_element_harness.h"

#include "git_session/git_data_element.h"
#include "git_session/git_session.h"
#include "git_session/testing/no_git_access.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "toolkit/widgets/layout_views.h"

namespace quorl::testing {
namespace {

using git_testing::NoProjectAccess;
using git_testing::NoSshAccess;

class GitDataElementTest : public DataElementHarness {
protected:
    GitDataElementTest()
    {
        registerBuilder(makeGitDataElementBuilder([this] { return current; }));
    }
    ~GitDataElementTest() override
    {
        for (const std::shared_ptr<GitSession>& made : {session, other})
            made->dispose();
    }

    static std::shared_ptr<GitSession> makeSession()
    {
        return GitSession::create({nullptr,
                                   {},
                                   nullptr,
                                   {},
                                   std::make_shared<NoProjectAccess>(),
                                   std::make_shared<NoSshAccess>()});
    }
    // A new project root (none) clears the draft: its revision moves.
    void clearDraftOf(GitSession& target)
    {
        bool done = false;
        auto clearing = target.onProjectRoot(std::nullopt);
        auto marking = std::move(clearing).then([&done] { done = true; });
        for (int i = 0; i < 50 && !done; ++i)
            tester.pump(Duration::fromMilliseconds(10));
        ASSERT_TRUE(done);
        tester.pump();
    }

    std::shared_ptr<GitSession> session = makeSession();
    std::shared_ptr<GitSession> other = makeSession();
    std::shared_ptr<GitSession> current = session;
};

TEST_F(GitDataElementTest, TypingIsNotOverwrittenByTheSessionsOtherChanges)
{
    show(u"GitData message:@message view:@view window:@window\n"
         u"  Text {view + ' ' + message}\n"_qs);
    EXPECT_EQ(value(u"message"_qs), Value(QString()));
    EXPECT_EQ(value(u"view"_qs), Value(u"main"_qs));
    // What the message box holds while the person types (its echo to the session is the
    // draft, which does not move the revision).
    variable(u"message"_qs)->setValue(Value(u"Fix the header"_qs));
    session->setDraft(u"Fix the header"_qs);
    NotificationCount& messages = notifications(u"message"_qs);
    NotificationCount& views = notifications(u"view"_qs);

    session->openConnect();
    tester.pump();
    session->toggleWindowSize();
    tester.pump();
    EXPECT_EQ(value(u"view"_qs), Value(u"connect"_qs));
    EXPECT_EQ(views.count, 1);
    EXPECT_EQ(value(u"window"_qs).toMap()->value(Value(u"maximized"_qs)), Value(true));
    EXPECT_EQ(messages.count, 0);
    EXPECT_EQ(value(u"message"_qs), Value(u"Fix the header"_qs));
    EXPECT_EQ(shownTexts(), QStringList{u"connect Fix the header"_qs});

    // A cleared draft is written, once.
    clearDraftOf(*session);
    EXPECT_EQ(value(u"message"_qs), Value(QString()));
    EXPECT_EQ(messages.count, 1);
    session->closeConnect();
    tester.pump();
    EXPECT_EQ(messages.count, 1);
    EXPECT_TRUE(heardActions.isEmpty());
}

TEST_F(GitDataElementTest, OtherVariablesAndAnotherSessionGetTheDraftAgain)
{
    show(u"GitData message:@message view:@view\n  Text {message}\n"_qs);
    session->setDraft(u"typed"_qs);
    variable(u"message"_qs)->setValue(Value(u"typed"_qs));
    // The same document element bound to other variables: the draft is written into them though
    // it did not move.
    show(u"GitData message:@draft view:@view\n  Text {draft}\n"_qs);
    EXPECT_EQ(value(u"draft"_qs), Value(u"typed"_qs));
    EXPECT_EQ(shownTexts(), QStringList{u"typed"_qs});

    // Another session: its own state reaches the screen and its changes are followed, the old
    // one's are not.
    other->openConnect();
    current = other;
    reshow();
    EXPECT_EQ(value(u"view"_qs), Value(u"connect"_qs));
    EXPECT_EQ(value(u"draft"_qs), Value(QString()));
    NotificationCount& views = notifications(u"view"_qs);
    session->openConnect();
    tester.pump();
    EXPECT_EQ(views.count, 0);
    other->closeConnect();
    tester.pump();
    EXPECT_EQ(value(u"view"_qs), Value(u"main"_qs));
    EXPECT_EQ(views.count, 1);
}

TEST_F(GitDataElementTest, ALiteralUnderOneOfItsNamesFailsTheElementAlone)
{
    QStringList failures;
    QuorlRegister::hooks().errorViewBuilder = [&failures](const QuorlErrorInfo& info) {
        failures << info.element + u": "_qs + info.message.toString();
        return tk::SizedBox::shrink();
    };
    show(u"Column\n"
         u"  Text 'before'\n"
         u"  GitData view:'main' state:@state\n"
         u"    Text 'inside'\n"
         u"  Text 'after'\n"_qs);
    QuorlRegister::hooks().errorViewBuilder = nullptr;
    EXPECT_EQ(shownTexts(), (QStringList{u"before"_qs, u"after"_qs}));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(u"GitData: "_qs)) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(u"view"_qs)) << failures[0].toStdString();
}

} // namespace
} // namespace quorl::testing
