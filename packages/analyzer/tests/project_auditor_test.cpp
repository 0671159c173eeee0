/*
 * Audits whole projects held in memory and checks the advisories that come out: routes and screens
 * that do not match, routes nobody navigates to, collections without fixture data and website
 * pages without a scroller. Most checks shorten each record to its code, file and route, while
 * others compare the full English and Russian wording. Several tests change one input step by step
 * and audit it again, so a later expectation depends on the edits before it. The order of the
 * records is part of what is expected.
 */
#include "analyzer/actions/project_auditor.h"
#include "analyzer_test_support.h"
#include "base/value.h"
#include "language_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

class ProjectAuditorTest : public AnalyzerTest {
protected:
    // Writes one line per record in the order the audit returns them, with "-" for a missing file
    // or route, as in "orphan_screen quorl/orphan.quorl -". Comparing the lists therefore checks
    // the order as well.
    static QStringList audited(const ProjectAuditInput& input)
    {
        QStringList lines;
        for (const AdvisoryRecord& record : ProjectAuditor::instance().audit(input))
            lines.append(advisoryWireCode(record.code) + u' ' + record.file.value_or(u"-"_s) +
                         u' ' + record.route.value_or(u"-"_s));
        return lines;
    }

    static const QString kEntry;
};

// Routes written bare where they can be: a quoted route counts as a navigation target of its own
// (so /users/:id is always reachable here).
const QString ProjectAuditorTest::kEntry = u"AppMainBuilder initialRoute:/\n"
                                           u"  AppRoute /\n"
                                           u"  AppRoute '/users/:id'\n"
                                           u"  AppRoute /settings\n"
                                           u"  AppRoute /about\n"_s;

TEST_F(ProjectAuditorTest, RoutesScreensAndNavigation)
{
    ProjectAuditInput input;
    // A route maps to a file beside the entry file: / to quorl/.quorl, /settings to
    // settings.quorl, and /users/:id to users.quorl because the parameter segment is dropped.
    // Macro files, files that only import and files in subfolders need no route, which leaves
    // orphan.quorl as the one stray screen.
    input.files = {
        {u"quorl/main.quorl"_s, kEntry},
        {u"quorl/.quorl"_s, u"Text 'home'\nButton onPressed:navigate:/settings\n"_s},
        {u"quorl/users.quorl"_s, u"Text $\"/users/${id}\"\n"_s},
        {u"quorl/settings.quorl"_s, u"Text 'settings'\n"_s},
        {u"quorl/orphan.quorl"_s, u"Text 'nobody comes here'\n"_s},
        {u"quorl/card.quorl"_s, u"@Card\n  Text 'a macro file is no screen'\n"_s},
        {u"quorl/only_imports.quorl"_s, u"import card\n"_s},
        {u"quorl/pages/deep.quorl"_s, u"Text 'a subfolder is no screen'\n"_s},
    };
    // Nothing navigates to /about either, but while its screen is missing only that is reported.
    EXPECT_EQ(audited(input), (QStringList{u"route_no_screen quorl/about.quorl /about"_s,
                                           u"orphan_screen quorl/orphan.quorl -"_s}));

    // Without the navigation to /settings, and with the about screen, two routes are
    // unreachable; the initial route never is.
    input.files[2].second = u"Text 'users'\n"_s;
    // files[1] is the start screen, whose button was the only link to /settings. The indices
    // follow the order of the list above.
    input.files[1].second = u"Text 'home'\n"_s;
    input.files.push_back({u"quorl/about.quorl"_s, u"Text 'about'\n"_s});
    EXPECT_EQ(audited(input), (QStringList{u"orphan_screen quorl/orphan.quorl -"_s,
                                           u"unreachable_route quorl/settings.quorl /settings"_s,
                                           u"unreachable_route quorl/about.quorl /about"_s}));
    // One navigation-source element anywhere makes every route reachable.
    input.navigationSourceNames = {u"NavigationBar"_s};
    // The element sits in a macro file that is not a screen itself, and it still counts.
    input.files.push_back({u"quorl/nav.quorl"_s, u"@Nav\n  NavigationBar\n"_s});
    EXPECT_EQ(audited(input), QStringList{u"orphan_screen quorl/orphan.quorl -"_s});
}

TEST_F(ProjectAuditorTest, CollectionsWithoutFixturesAndPagesWithoutScrollers)
{
    ProjectAuditInput input;
    // Both b.quorl and a.quorl show tasks, yet it is reported once, for a.quorl, although b.quorl
    // is listed first. Loop and Loop2 use each other, so the search for a scroller through macros
    // has to stop at one it has already visited. The collection in broken.quorl is found in spite
    // of its syntax errors.
    input.files = {
        {u"quorl/b.quorl"_s, u"Column\n  Records collection:'tasks'\n  $Scroller\n"_s},
        {u"quorl/a.quorl"_s, u"Records collection:\"tasks\"\nRecords collection:'notes'\n"_s},
        {u"quorl/scroller.quorl"_s, u"@Scroller\n  $Loop\n  CustomScrollView\n"_s},
        {u"quorl/loop.quorl"_s, u"@Loop\n  $Loop2\n@Loop2\n  $Loop\n"_s},
        {u"quorl/broken.quorl"_s, u"Records collection:'broken' \"\n  ((\n"_s},
    };
    // Covers notes, which is why that collection is not reported.
    input.fixtureFiles = {u"data/records/notes.fixture.json"_s};
    // The declared fields, title and due, are quoted in the advice for tasks further down.
    input.schemaSource = u"Collection 'tasks'\n  Field 'title'\n  Field 'due'\n"_s;
    // Pages without a scroller are not mentioned yet, because isWebsite is still off.
    EXPECT_EQ(audited(input), (QStringList{u"collection_no_fixture quorl/a.quorl -"_s,
                                           u"collection_no_fixture quorl/broken.quorl -"_s}));
    input.isWebsite = true;
    // Elements that count as a scroller. b.quorl has one only through its $Scroller macro, and
    // that is enough.
    input.viewportNames = {u"CustomScrollView"_s};
    EXPECT_EQ(audited(input), (QStringList{u"collection_no_fixture quorl/a.quorl -"_s,
                                           u"collection_no_fixture quorl/broken.quorl -"_s,
                                           u"page_without_scroller quorl/a.quorl -"_s,
                                           u"page_without_scroller quorl/broken.quorl -"_s}));
    // Same input as the last list, so index 0 is the tasks collection and index 2 the page
    // a.quorl.
    const std::vector<AdvisoryRecord> records = ProjectAuditor::instance().audit(input);
    EXPECT_EQ(records[0].messageRu,
              u"“quorl/a.quorl” показывает коллекцию “tasks”, но данных для неё в проекте нет — "
              u"экран останется пустым, пока кто-нибудь не добавит первую запись. Напишите "
              u"data/records/tasks.fixture.json с несколькими записями (даты относительные — "
              u"\"-3d\", \"today\", чтобы демо не устарело) — схема объявляет поля: title, due или "
              u"оставьте коллекцию пустой намеренно и дайте экрану видимое пустое состояние. "
              u"Результат проверяется `quorl_records read` — по скриншоту «сохранено» и "
              u"«нарисовано» неотличимы. `quorl_records fill` починкой не считается: он наполняет "
              u"хранилище превью, а не проект, и на свежем клоне его нет."_s);
    // The English advice is checked only around the field list, which comes from the schema.
    EXPECT_TRUE(
        records[0].suggestion.contains(u" — the schema declares fields: title, due, or keep"_s));
    EXPECT_EQ(records[2].messageRu,
              u"Страница “quorl/a.quorl” не объявляет ни одного скроллера: на сайте документ "
              u"прокручивается сам, а приложению крутить нечего — борд правки покажет один экран "
              u"и overflow. Поставьте на ствол страницы `CustomScrollView`, а содержимое сделайте "
              u"его сливерами."_s);
}

TEST_F(ProjectAuditorTest, RecordsSerialiseAndSayWhatToDo)
{
    ProjectAuditInput input;
    // With the entry file at the top level, screens are looked up there too, and / becomes the
    // bare name ".quorl". Both routes lack a screen and stray.quorl lacks a route, which makes
    // three records.
    input.files = {{u"main.quorl"_s, u"AppMainBuilder\n  AppRoute /\n  AppRoute /x\n"_s},
                   {u"stray.quorl"_s, u"Text 'a'\n"_s}};
    const std::vector<AdvisoryRecord> records = ProjectAuditor::instance().audit(input);
    // Fatal, because the records are read by index below.
    ASSERT_EQ(records.size(), 3u);
    // Compares the whole JSON text, so the order of the keys is fixed too. The Russian message is
    // not part of it and is checked on the record.
    EXPECT_EQ(
        compactJson(records[0].toJson()),
        uR"({"severity":"warning","code":"route_no_screen","message":"Route '/' is declared in main.quorl but its screen '.quorl' does not exist.","file":".quorl","route":"/","suggestion":"Create '.quorl', or remove the AppRoute if the route is unused."})"_s);
    EXPECT_EQ(records[0].messageRu,
              u"Маршрут “/” объявлен в main.quorl, но его экрана “.quorl” не существует. Создайте "
              u"“.quorl” или уберите AppRoute, если маршрут не нужен."_s);
    // An orphan screen has no route, and the key is then left out rather than written as null.
    EXPECT_EQ(
        compactJson(records[2].toJson()),
        uR"({"severity":"warning","code":"orphan_screen","message":"Screen 'stray.quorl' has no route in main.quorl.","file":"stray.quorl","suggestion":"Wire an 'AppRoute /stray' in main.quorl, or delete the file if it is leftover."})"_s);
    EXPECT_EQ(records[2].messageRu,
              u"На экран “stray.quorl” не ведёт ни один маршрут в main.quorl. Пропишите “AppRoute "
              u"/stray” в main.quorl или удалите файл, если он остался от прошлой правки."_s);

    // Gives /x its screen, so its missing-screen record turns into an unreachable-route one. The
    // total stays at three, but that record now comes last.
    input.files.push_back({u"x.quorl"_s, u"Text 'x'\n"_s});
    const std::vector<AdvisoryRecord> unreachable = ProjectAuditor::instance().audit(input);
    ASSERT_EQ(unreachable.size(), 3u);
    EXPECT_EQ(unreachable[2].suggestion,
              u"Add an action that navigates here (navigator.show(\"/x\")), or keep it if it's a "
              u"deep-link only."_s);
    EXPECT_EQ(unreachable[2].messageRu,
              u"На маршрут “/x” (“x.quorl”) ничто не переходит — попасть на него нельзя. Добавьте "
              u"действие с navigator.show(\"/x\") или оставьте как есть, если это только "
              u"deep-link."_s);
    // A parameter segment is removed wherever it stands in the route, and an empty route counts as
    // the root.
    EXPECT_EQ(routeViewPath(u"/users/:id/edit"_s), u"/users/edit"_s);
    EXPECT_EQ(routeViewPath(QString()), u"/"_s);
}

TEST_F(ProjectAuditorTest, AProjectWithoutAnAppGetsOnlyFileAdvisories)
{
    ProjectAuditInput input;
    // Without an app there are no routes to compare with, so the page is not called an orphan. The
    // unreadable schema adds no advisory either.
    input.files = {{u"page.quorl"_s, u"Text 'a'\n"_s}};
    input.schemaSource = u"garbage ((( \" '\n  :::\n"_s;
    EXPECT_TRUE(audited(input).isEmpty());
    input.isWebsite = true;
    input.viewportNames = {u"ListView"_s};
    // The scroller check does not depend on an app, so it still applies once the project is a
    // website.
    EXPECT_EQ(audited(input), QStringList{u"page_without_scroller page.quorl -"_s});
}

} // namespace
} // namespace quorl::testing
