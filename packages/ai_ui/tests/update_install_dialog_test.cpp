// The install question: its texts by what would be cut short, in both languages, and its
// answers: Install is yes, Later and a dismissed dialog are no.

#include "ai_ui/dialogs/update_install_dialog.h"

#include "toolkit/material/theme.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorl {
namespace {

// A count of zero gives no line, and jobs come before downloads. With 0 and 0 the list is empty,
// while the title and both button texts stay the same.
TEST(UpdateInstallDialogTest, SaysWhatTheInstallCutsShortInBothLanguages)
{
    using L = EditorLocalizations::Language;
    struct Case {
        int jobs;
        int downloads;
        L language;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {0, 0, L::en, {}},
        {3, 0, L::en, {u"Local model jobs: 3"_qs}},
        {0, 2, L::en, {u"Downloads: 2"_qs}},
        {3, 2, L::en, {u"Local model jobs: 3"_qs, u"Downloads: 2"_qs}},
        {3, 2, L::ru, {u"Задания локальных моделей: 3"_qs, u"Загрузки: 2"_qs}},
        {0, 0, L::ru, {}},
    };
    for (const Case& c : cases) {
        const UpdateInstallTexts texts = updateInstallTexts(c.jobs, c.downloads, c.language);
        // The counts are printed on failure to tell which row of the table broke.
        EXPECT_EQ(texts.lines, c.lines) << c.jobs << ' ' << c.downloads;
        const bool ru = c.language == L::ru;
        EXPECT_EQ(texts.title, ru ? u"Установить обновление сейчас?"_qs : u"Install the update now?"_qs);
        EXPECT_EQ(texts.later, ru ? u"Позже"_qs : u"Later"_qs);
        EXPECT_EQ(texts.install, ru ? u"Установить"_qs : u"Install"_qs);
    }
}

using Answer = std::shared_ptr<std::optional<bool>>;

// Turns the pending question into a value a test can inspect: the optional stays unset until the
// dialog answers. Both parameters are taken by value, so the coroutine frame shares ownership of
// the answer while it waits.
Task<> keepAnswer(Task<bool> asking, Answer answer)
{
    const bool install = co_await std::move(asking);
    *answer = install;
}

class UpdateInstallAnswerTest : public ::testing::Test {
protected:
    // Shows the app with an empty page and opens the question over it.
    Answer ask(int jobs, int downloads)
    {
        auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [this](tk::BuildContext& context, const tk::AnimationPtr&) {
                // The dialog needs a context below the navigator, and this is where one becomes
                // available. Each call to ask pumps a new app and stores the context again.
                page = &context;
                return tk::make<tk::SizedBox>({});
            }});
        tester.pumpView(tk::make<tk::MaterialApp>(
            {.home = tk::make<tk::Navigator>({.initialRoutes = {route}})}));
        // The page has to be built before its context is dereferenced below.
        tester.pumpAndSettle();
        auto answer = std::make_shared<std::optional<bool>>();
        // The task goes into the fixture because ask returns while the question is still open.
        waiting.push_back(keepAnswer(showUpdateInstallDialog(*page, jobs, downloads), answer));
        tester.pumpAndSettle();
        EXPECT_TRUE(shows(u"Install the update now?"_qs));
        return answer;
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    tk::ViewTester tester;
    tk::BuildContext* page = nullptr;
    // Holds the waiting coroutines beyond the call that started them.
    std::vector<Task<>> waiting;
};

TEST_F(UpdateInstallAnswerTest, InstallIsYesAndLaterIsNo)
{
    // The loop value picks the button and is also the expected answer: true taps Install and
    // expects true, false taps Later and expects false.
    for (const bool install : {true, false}) {
        Answer answer = ask(2, 0);
        EXPECT_TRUE(shows(u"Install the update now?"_qs));
        EXPECT_TRUE(shows(u"Local model jobs: 2"_qs));
        // Zero downloads must leave the line out rather than show it with a zero.
        EXPECT_FALSE(shows(u"Downloads: 0"_qs));
        tester.tap(tk::Finder::byKey(
            Value(install ? u"update-install:install"_qs : u"update-install:later"_qs)));
        tester.pumpAndSettle();
        // Stops the test before an unset optional is dereferenced.
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ(**answer, install);
        EXPECT_FALSE(shows(u"Install the update now?"_qs));
    }
}

TEST_F(UpdateInstallAnswerTest, ADismissedQuestionIsNo)
{
    Answer byEscape = ask(1, 1);
    tester.sendKey(tk::LogicalKeyboardKey::escape);
    tester.pumpAndSettle();
    ASSERT_TRUE(byEscape->has_value());
    // Set and false means answered with no, which differs from unset, where no answer has come
    // yet.
    EXPECT_FALSE(**byEscape);

    // Asks afresh with a new answer object, so the result of the Escape key cannot satisfy the
    // checks below.
    Answer byTapOutside = ask(1, 1);
    // A point near the top left corner, outside the dialog.
    tester.tapAt({5, 5});
    tester.pumpAndSettle();
    ASSERT_TRUE(byTapOutside->has_value());
    EXPECT_FALSE(**byTapOutside);
}

TEST_F(UpdateInstallAnswerTest, TheKeyboardReachesTheAnswers)
{
    Answer answer = ask(0, 2);
    // The first Tab lands on Later, the second on Install; Enter presses it.
    tester.sendKey(tk::LogicalKeyboardKey::tab);
    // This step decides the outcome: after a single Tab, Enter would press Later and the answer
    // would be false.
    tester.sendKey(tk::LogicalKeyboardKey::tab);
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pumpAndSettle();
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE(**answer);
}

} // namespace
} // namespace quorl
