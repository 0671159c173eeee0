/*
 * Builds real project folders in a temporary home and checks how ProjectIndex joins history, a
 * base folder and cloud projects into one ordered list, stores it as JSON and reads it back. The
 * options are functions over the fixture's fields, so a test can change the sources between two
 * refreshes. A refresh runs as a task that finish or runUntil drives to its end, while load()
 * returns its entries directly. Word matching is checked both on refreshed entries and on one made
 * by hand.
 */
#include "editor_core/project_index.h"

#include "editor_core/tests/editor_core_test_support.h"
#include "fs/files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// A home with a history (one folder gone), a projects folder with two projects, a folder without
// a manifest, and two cloud projects, one of which has a folder here.
class ProjectIndexTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The padded title must come out as "Shop". Two configurations are websites and the
        // android one names no kind, so the kinds expected later are website and app, each once.
        project(u"work/shop"_qs, uR"({"title": "  Shop ", "domains": ["shop.example.com"],
                     "configurations": [{"name": "s_web", "target": "web", "kind": "website"},
                                        {"name": "s_android", "target": "android"},
                                        {"name": "s_web2", "target": "web", "kind": "website"}],
                     "git": {"remote": "git@github.com:ann/shop.git"},
                     "remote": {"projectId": "p1", "name": "Shop online"}})"_qs);
        project(u"Projects/blog"_qs, uR"({"title": "Blog"})"_qs);
        // Without a title the label falls back to the folder's name, aardvark.
        project(u"Projects/aardvark"_qs, uR"({"configurations": []})"_qs);
        QDir().mkpath(at(u"Projects/notes"_qs));
        // The folder "gone" is never created, so its entry must stay in the list marked as
        // missing. Blog is in the history and in the base folder but must be listed once.
        history = {at(u"work/shop"_qs), at(u"gone"_qs), at(u"Projects/blog"_qs)};
        // This cloud project has the id p1 that the shop's manifest names, so it must not get an
        // entry of its own. The one with p2 matches no folder and does.
        ProjectIndexEntry linked;
        linked.folder = u"shop"_qs;
        linked.cloudName = u"Shop online"_qs;
        linked.cloudProjectId = u"p1"_qs;
        ProjectIndexEntry cloud;
        cloud.folder = u"landing"_qs;
        cloud.cloudName = u" Landing "_qs;
        cloud.cloudProjectId = u"p2"_qs;
        cloudOnly = {linked, cloud};
    }

    QString at(const QString& relative) const { return home.filePath(relative); }
    void project(const QString& folder, const QString& manifest)
    {
        ASSERT_TRUE(writeTextFileAtomically(at(folder + u"/project.json"), manifest));
    }
    ProjectIndex::Options options()
    {
        return {.cloudOnlyProjects = [this] { return cloudOnly; },
                .historyPaths = [this] { return history; },
                .openedAt = [this](const QString& path) -> std::optional<std::int64_t> {
                    return path == at(u"work/shop"_qs) ? std::optional<std::int64_t>(42)
                                                       : std::nullopt;
                },
                .baseFolder = [this] { return std::optional(at(u"Projects"_qs)); },
                .filePath = at(u".quorl/project_index.json"_qs),
                .fileWorkers = &workers};
    }

    QTemporaryDir home;
    // Declared after home, so it is destroyed before it, and its destructor waits for running jobs
    // before the temporary folder is removed.
    QThreadPool workers;
    QStringList history;
    std::vector<ProjectIndexEntry> cloudOnly;
};

QStringList labelsOf(const std::vector<ProjectIndexEntry>& entries)
{
    QStringList labels;
    for (const ProjectIndexEntry& entry : entries)
        labels << entry.label();
    return labels;
}

TEST_F(ProjectIndexTest, ListsHistoryThenBaseFolderThenCloudOnlyWithLabels)
{
    ProjectIndex index(options());
    // The history gives Shop, gone and Blog, in its own order. The base folder then adds only
    // aardvark, since Blog is already there, and the cloud adds only Landing.
    finish(*clock, index.refresh());
    const std::vector<ProjectIndexEntry>& entries = index.entries();
    // The folder without a manifest is no project; the linked cloud project is the shop.
    EXPECT_EQ(labelsOf(entries),
              (QStringList{u"Shop"_qs, u"gone"_qs, u"Blog"_qs, u"aardvark"_qs, u"Landing"_qs}));
    ASSERT_EQ(entries.size(), 5u);
    const ProjectIndexEntry& shop = entries[0];
    EXPECT_EQ(shop.kinds, (QStringList{u"website"_qs, u"app"_qs}));
    EXPECT_EQ(shop.domains, QStringList{u"shop.example.com"_qs});
    EXPECT_EQ(shop.gitRemote, u"git@github.com:ann/shop.git");
    EXPECT_EQ(shop.cloudProjectId, u"p1");
    EXPECT_EQ(shop.openedAt, 42);
    EXPECT_FALSE(shop.missing);
    EXPECT_TRUE(entries[1].missing);
    EXPECT_EQ(entries[1].path, at(u"gone"_qs));
    EXPECT_EQ(entries[3].path, at(u"Projects/aardvark"_qs));
    EXPECT_EQ(entries[4].path, std::nullopt);
    EXPECT_EQ(entries[4].cloudProjectId, u"p2");

    // Another window reads what this one wrote.
    ProjectIndex other(options());
    // This index has not refreshed, so its entries can come only from the file, and the comparison
    // covers the writing as well as the reading.
    EXPECT_EQ(other.load(), entries);
}

TEST_F(ProjectIndexTest, QueriesMatchEveryWordIgnoringCase)
{
    ProjectIndex index(options());
    finish(*clock, index.refresh());
    const auto matching = [&](const QString& query) {
        QStringList labels;
        for (const ProjectIndexEntry& entry : index.entries()) {
            if (projectMatchesQuery(entry, query))
                labels << entry.label();
        }
        return labels;
    };
    // Each word has to be found somewhere. The shop's manifest has "web" in its configuration
    // names, targets and kinds, but those are not searched, so the second word fails.
    EXPECT_EQ(matching(u"SHOP web"_qs), QStringList());
    EXPECT_EQ(matching(u"SHOP work"_qs), QStringList{u"Shop"_qs});
    EXPECT_EQ(matching(u"example.com"_qs), QStringList{u"Shop"_qs});
    EXPECT_EQ(matching(u"github ann"_qs), QStringList{u"Shop"_qs});
    EXPECT_EQ(matching(u"online"_qs), QStringList{u"Shop"_qs});
    // Here the word is found in the paths under Projects, whatever its case. The shop lies under
    // work, and Landing has no path.
    EXPECT_EQ(matching(u"projects"_qs), (QStringList{u"Blog"_qs, u"aardvark"_qs}));
    // A query of blanks has no words, so nothing can fail to match and all five entries stay.
    EXPECT_EQ(matching(u"  "_qs).size(), 5);
    EXPECT_EQ(matching(u""_qs).size(), 5);
}

TEST(ProjectIndexQuery, CaseIsIgnoredBeyondAsciiAndAWordMustOccurWhole)
{
    ProjectIndexEntry entry;
    entry.folder = u"magazin"_qs;
    entry.title = u"Магазин Ünïcode"_qs;
    entry.domains = {u"shop.example.com"_qs};
    // Words may match inside a longer one and in any order, so "Z" is found in magazin and "com
    // shop" in the domain. Accents count: "ünicode" differs from "Ünïcode" in the third letter,
    // which fails the query although MAGAZIN matches the folder. "магазины" is one letter longer
    // than the title's word and is not found.
    const struct {
        QString query;
        bool matches;
    } cases[] = {
        {u"МАГАЗИН"_qs, true},     {u"üNÏ"_qs, true},           {u"MAGAZIN ünicode"_qs, false},
        {u"EXAMPLE.COM"_qs, true}, {u"example.comx"_qs, false}, {u"com shop"_qs, true},
        {u"Z"_qs, true},           {u"магазины"_qs, false},
    };
    for (const auto& [query, matches] : cases)
        EXPECT_EQ(projectMatchesQuery(entry, query), matches) << query.toStdString();
}

TEST_F(ProjectIndexTest, ADamagedOrMistypedFileReadsEmptyOrSkipsEntries)
{
    const QString file = at(u".quorl/project_index.json"_qs);
    ProjectIndex index(options());
    ASSERT_TRUE(writeTextFileAtomically(file, u"{not json"_qs));
    EXPECT_TRUE(index.load().empty());
    // Valid JSON this time, but the projects are a number where a list belongs, which must read as
    // empty like the broken text before it.
    ASSERT_TRUE(writeTextFileAtomically(file, uR"({"version": 1, "projects": 7})"_qs));
    EXPECT_TRUE(index.load().empty());
    // Entries are judged one by one, and so are their fields. The 3 and the entry whose folder is
    // a number are skipped. The last has a usable folder and title, so it stays, and its mistyped
    // path, kinds, openedAt and missing read as if they were not given.
    ASSERT_TRUE(writeTextFileAtomically(
        file, uR"({"version": 1, "projects": [3, {"folder": 5}, {"folder": "a", "path": 1,
                   "kinds": "x", "openedAt": "soon", "missing": "yes", "title": "A"}]})"_qs));
    const std::vector<ProjectIndexEntry>& entries = index.load();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label(), u"A");
    EXPECT_EQ(entries[0].path, std::nullopt);
    EXPECT_TRUE(entries[0].kinds.isEmpty());
    EXPECT_EQ(entries[0].openedAt, std::nullopt);
    EXPECT_FALSE(entries[0].missing);
}

TEST_F(ProjectIndexTest, TwoWindowsRefreshingAtOnceBothEndWithTheWholeIndex)
{
    ProjectIndex first(options());
    ProjectIndex second(options());
    int changes = 0;
    Subscription listening = first.addListener([&] { ++changes; });
    bool firstDone = false;
    bool secondDone = false;
    // Both refreshes are started before the clock is driven, so they overlap on one file. Only the
    // first index has a listener, which must hear a single change, from no entries to five.
    auto a = editor_core_test::detail::markDone(first.refresh(), &firstDone);
    auto b = editor_core_test::detail::markDone(second.refresh(), &secondDone);
    editor_core_test::runUntil(*clock, [&] { return firstDone && secondDone; });
    EXPECT_EQ(first.entries().size(), 5u);
    EXPECT_EQ(first.entries(), second.entries());
    EXPECT_EQ(changes, 1);
    ProjectIndex reader(options());
    EXPECT_EQ(reader.load(), first.entries());

    // A refresh that finds the same entries tells nobody.
    finish(*clock, first.refresh());
    EXPECT_EQ(changes, 1);
}

TEST_F(ProjectIndexTest, AnOvertakenRefreshKeepsNothing)
{
    ProjectIndex index(options());
    bool firstDone = false;
    // This refresh starts with the full history and is still unfinished when the history shrinks
    // and the next one begins. Were its result kept, "gone" and "Shop" would show up in the
    // labels.
    auto a = editor_core_test::detail::markDone(index.refresh(), &firstDone);
    history = {at(u"Projects/blog"_qs)};
    finish(*clock, index.refresh());
    // The overtaken refresh has to end before the check, or a late result could arrive after the
    // test had passed.
    editor_core_test::runUntil(*clock, [&] { return firstDone; });
    // With work/shop out of the history, no listed folder carries the id p1. The linked cloud
    // project therefore appears by itself under its cloud name, ahead of Landing as in cloudOnly.
    EXPECT_EQ(labelsOf(index.entries()),
              (QStringList{u"Blog"_qs, u"aardvark"_qs, u"Shop online"_qs, u"Landing"_qs}));
}

} // namespace
} // namespace quorl
