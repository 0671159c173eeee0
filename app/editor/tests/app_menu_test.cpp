/*
 * Checks the application menu from its parts up to its publishing. Paths are shortened for
 * display, history entries become named recents, and labels and recents together become the model
 * that is sent to the menu. The publisher tests supply its locale, recents, sending and language
 * hook as callbacks and move a fake clock, so the repeated checks for the language controller run
 * without real waiting. The callbacks read local variables by reference, which is how a test
 * changes the world between two steps.
 */
#include "editor/app_menu.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/project_history.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(AppMenuPathTail, KeepsTheLastTwoSegmentsWithTheSeparatorThePathUses)
{
    // A path of more than two segments loses its front: "D:/x/y/z" becomes "…/y/z". "/a/b" has
    // just two and stays whole, and a trailing slash does not count as a segment.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"C:\\Users\\me\\QuorlProjects\\shop", u"…\\QuorlProjects\\shop"},
        {u"D:/x/y/z", u"…/y/z"},
        {u"/home/ann/Projects/shop/", u"…/Projects/shop"},
        {u"/a/b", u"/a/b"},
        {u"shop", u"shop"},
        {u"", u""},
    };
    for (const auto& [path, tail] : cases)
        EXPECT_EQ(appMenuPathTail(QString::fromUtf16(path)), QString::fromUtf16(tail))
            << QString::fromUtf16(path).toStdString();
}

TEST(AppMenuModel, TenNewestRecentsNamedByTheIndexElseTheirFolderWithEnglishLabelsForGerman)
{
    std::vector<ProjectHistoryEntry> history;
    // Twelve entries with times from 999 down to 988, newest first: two more than the menu shows,
    // so the cut to ten can be seen.
    for (int i = 1; i <= 12; ++i)
        history.push_back({u"/home/ann/Projects/p"_qs + QString::number(i), 1000 - i});
    history[1].path = u"/home/ann/Projects/blog/"_qs;
    // The index knows a name for p1 alone; the other recents fall back to the last segment of
    // their path.
    const std::vector<RecentProjectInfo> recents =
        recentProjectsOf(history, {{u"/home/ann/Projects/p1"_qs, u"My shop"_qs}});
    ASSERT_EQ(recents.size(), 12u) << "no limit before the menu";
    EXPECT_EQ(recents[0].name, u"My shop");
    EXPECT_EQ(recents[1].name, u"blog") << "a trailing slash names the segment before it";
    EXPECT_EQ(recents[2].name, u"p3");

    const Value model = appMenuModel(AppMenuLabels::forLocale(u"de_DE"_qs), recents);
    const ValueMap& map = *model.toMap();
    EXPECT_EQ(map.at(0).first, Value(u"title"_qs));
    // There are no German labels, so de_DE gets the English ones.
    EXPECT_EQ(map.value(u"title"_qs), Value(u"File"_qs));
    const ValueList& items = *map.value(u"items"_qs).toList();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].toMap()->value(u"link"_qs), Value(u"quorl://new-window"_qs));
    EXPECT_EQ(items[1].toMap()->value(u"link"_qs), Value(u"quorl://new-project"_qs));
    EXPECT_EQ(items[2].toMap()->value(u"title"_qs), Value(u"Open project…"_qs));
    EXPECT_EQ(items[2].toMap()->value(u"link"_qs), Value(u"quorl://open-project"_qs));
    const ValueList& rows = *map.value(u"recents"_qs).toList();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[9].toMap()->value(u"path"_qs), Value(u"/home/ann/Projects/p10"_qs));
    EXPECT_EQ(rows[0].toMap()->value(u"detail"_qs), Value(u"…/Projects/p1"_qs));
    // The path travels as a query value, so its slashes are encoded as %2F.
    EXPECT_EQ(rows[0].toMap()->value(u"link"_qs),
              Value(u"quorl://open?path=%2Fhome%2Fann%2FProjects%2Fp1"_qs));

    EXPECT_EQ(AppMenuLabels::forLocale(u"ru"_qs).openProject, u"Открыть проект…");
    EXPECT_EQ(AppMenuLabels::forLocale(u"ru-RU"_qs).recentsTitle, u"Недавние проекты");
}

TEST(AppMenuPublisher, SendsOncePerDistinctModelAndFollowsTheLanguageOnceItsControllerAppears)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope(engine);
    QString locale = u"de"_qs;
    std::vector<RecentProjectInfo> recents{{u"/p/shop"_qs, u"shop"_qs, 1}};
    QStringList sent;
    int checks = 0;
    bool controllerThere = false;
    std::function<void()> onLanguage;
    AppMenuPublisher publisher({
        .locale = [&] { return locale; },
        .recents = [&] { return recents; },
        .send = [&](const Value& model) { sent << model.toMap()->value(u"title"_qs).toString(); },
        .follow =
            [&](std::function<void()> change) {
                // Counts the attempts to find the controller. Returning false asks the publisher
                // to try again later; returning true ends the search, with the change callback
                // kept for the test to fire.
                ++checks;
                if (controllerThere)
                    onLanguage = std::move(change);
                return controllerThere;
            },
    });
    publisher.publish();
    publisher.publish();
    EXPECT_EQ(sent, QStringList{u"File"_qs}) << "two notifications without a change send once";

    publisher.followLocale();
    clock->advanceMillis(250 * 3);
    // One check at once and one after each of the three intervals of 250 ms make four.
    EXPECT_EQ(checks, 4);
    controllerThere = true;
    locale = u"ru_RU"_qs;
    clock->advanceMillis(250);
    // The fifth check finds the controller and publishes at once, which picks up the language that
    // changed in the meantime.
    EXPECT_EQ(sent, (QStringList{u"File"_qs, u"Файл"_qs}));
    locale = u"en"_qs;
    ASSERT_TRUE(onLanguage);
    onLanguage();
    // "File" goes out a second time because a model is compared with the last one sent, not with
    // all earlier ones.
    EXPECT_EQ(sent, (QStringList{u"File"_qs, u"Файл"_qs, u"File"_qs}));
}

TEST(AppMenuPublisher, GivesUpFollowingAfter121Checks)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope(engine);
    int checks = 0;
    AppMenuPublisher publisher({.locale = [] { return u"en"_qs; },
                                .recents = [] { return std::vector<RecentProjectInfo>(); },
                                .send = [](const Value&) {},
                                .follow =
                                    [&](std::function<void()>) {
                                        ++checks;
                                        return false;
                                    }});
    publisher.followLocale();
    clock->advanceMillis(250 * 200);
    // The first check is immediate and 120 more follow at 250 ms, about 30 seconds in all. The
    // clock runs for 200 intervals, so a publisher that kept on checking would exceed the count.
    EXPECT_EQ(checks, 121);
}

} // namespace
} // namespace quorl
