// The command palette's catalogue, matching, selection and action strings.

#include "ai_ui/shell/command_palette_controller.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace quorl::testing {
namespace {

// Records what palette rows do as plain text, so the tests can compare whole sequences of effects
// instead of mocking each callback. A test builds a palette from it, fills the shown list with
// search, then activates rows by their position in that list and reads calls. The callbacks
// capture this, so the fixture has to stay in place and outlive the palettes made from it; a copy
// would go on writing to the first object's list.
struct PaletteFixture {
    QStringList calls;
    PaletteCallbacks callbacks{
        .close = [this] { calls << u"close"_qs; },
        .goToRoute = [this](const QString& route) { calls << u"go "_qs + route; },
        .openProject = [this](const QString& path) { calls << u"open "_qs + path; },
        .openFromDisk = [this] { calls << u"disk"_qs; },
    };

    CommandPaletteController palette(bool russian = false,
                                     std::vector<RecentProjectInfo> recent = {},
                                     std::vector<RecentProjectInfo> known = {})
    {
        return CommandPaletteController(paletteCatalogue(russian, recent, known, callbacks));
    }
};

// Reads the titles through shownRow, so they come in display order and a title's index here is the
// number that activate and palette:select take.
QStringList shownTitles(const CommandPaletteController& palette)
{
    QStringList titles;
    for (int i = 0; i < int(palette.shown().size()); ++i)
        titles << palette.shownRow(i).title;
    return titles;
}

TEST(CommandPaletteTest, TitlesMatchBySubstringOrCharactersInOrder)
{
    // "prj" matches because P, r and j occur in that order in "Projects", while "sjp" has only
    // letters of the title but in the wrong order. Spaces around the query are dropped, so a blank
    // query matches like an empty one, yet the space inside "t th" counts as a character.
    const struct {
        const char16_t* title;
        const char16_t* query;
        bool matches;
    } cases[] = {
        {u"Projects", u"prj", true},      {u"Projects", u"sjp", false},
        {u"Home", u" HOME ", true},       {u"Настройки", u"настр", true},
        {u"Settings", u"", true},         {u"Settings", u"   ", true},
        {u"Home", u"homes", false},       {u"Open project…", u"opj", true},
        {u"Output Theme", u"t th", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paletteTitleMatches(QString::fromUtf16(c.title), QString::fromUtf16(c.query)),
                  c.matches)
            << QString::fromUtf16(c.query).toStdString();
    }
}

TEST(CommandPaletteTest, CatalogueListsARecentAndKnownProjectOnce)
{
    PaletteFixture f;
    // /p/shop is in both lists and must give one row, under the recent group, so the known list
    // adds only /p/blog.
    CommandPaletteController palette =
        f.palette(false, {{u"/p/shop"_qs, u"shop"_qs, 5}},
                  {{u"/p/shop"_qs, u"shop"_qs, 5}, {u"/p/blog"_qs, u"blog"_qs, 0}});
    // The shown list is empty until the first search; an empty query fills it with the whole
    // catalogue.
    palette.search({});
    EXPECT_EQ(shownTitles(palette),
              (QStringList{u"Home"_qs, u"Projects"_qs, u"Templates"_qs, u"Settings"_qs,
                           u"Spec Handoff"_qs, u"Output Theme"_qs, u"Brand Kits"_qs,
                           u"New Project"_qs, u"Open project…"_qs, u"shop"_qs, u"blog"_qs}));
    // Nine fixed rows take positions 0 to 8, so the recent project lands on 9 and the known one on
    // 10.
    EXPECT_EQ(palette.shownRow(9).group, u"paletteGroupRecent");
    EXPECT_EQ(palette.shownRow(10).group, u"paletteGroupProjects");

    // Running a row closes the palette before it opens or navigates.
    palette.activate(9);
    palette.activate(0);
    palette.activate(8);
    EXPECT_EQ(f.calls, (QStringList{u"close"_qs, u"open /p/shop"_qs, u"close"_qs, u"go /home"_qs,
                                    u"close"_qs, u"disk"_qs}));
}

// Projects of one name (two copies of a template) are told apart by their folders; a project
// whose name is its own keeps no detail.
TEST(CommandPaletteTest, ProjectsOfOneNameShowTheirFolders)
{
    PaletteFixture f;
    // The folder is the last part of the path, "site" against "site_2". The shop project also
    // appears twice, but with one path, so it must not count as a shared name.
    CommandPaletteController palette =
        f.palette(false, {{u"/p/site"_qs, u"One-page site"_qs, 1}, {u"/p/shop"_qs, u"shop"_qs, 0}},
                  {{u"/p/site_2"_qs, u"One-page site"_qs, 0}, {u"/p/shop"_qs, u"shop"_qs, 0}});
    palette.search(u"site"_qs);
    ASSERT_EQ(palette.shown().size(), 2u);
    EXPECT_EQ(palette.shownRow(0).detail, u"site"_qs);
    EXPECT_EQ(palette.shownRow(1).detail, u"site_2"_qs);
    palette.search(u"shop"_qs);
    ASSERT_EQ(palette.shown().size(), 1u);
    EXPECT_EQ(palette.shownRow(0).detail, QString());
}

TEST(CommandPaletteTest, RussianTitlesFollowTheLocalisation)
{
    PaletteFixture f;
    CommandPaletteController palette = f.palette(true);
    palette.search(u"настр"_qs);
    EXPECT_EQ(shownTitles(palette), QStringList{u"Настройки"_qs});
}

TEST(CommandPaletteTest, SelectionMovesWithoutWrappingAndResetsOnSearch)
{
    PaletteFixture f;
    CommandPaletteController palette = f.palette();
    int notified = 0;
    Subscription listening = palette.addListener([&] { ++notified; });
    palette.move(1);
    EXPECT_EQ(notified, 0); // nothing shown yet
    // Six fixed titles contain an "o", so the last index is 5. This search gives the first
    // notification.
    palette.search(u"o"_qs);
    const int last = int(palette.shown().size()) - 1;
    // Already on the first row: the selection is clamped and, as nothing changed, the listener is
    // not called.
    palette.move(-1);
    EXPECT_EQ(palette.selected(), 0);
    EXPECT_EQ(notified, 1);
    // A step beyond the end stops at the last row and notifies once; the further step after it
    // changes nothing and stays silent.
    palette.move(100);
    EXPECT_EQ(palette.selected(), last);
    palette.move(1);
    EXPECT_EQ(palette.selected(), last);
    EXPECT_EQ(notified, 2);
    // Only three titles match "oj", so keeping the old selection of 5 would point past the end of
    // the new list.
    palette.search(u"oj"_qs);
    EXPECT_EQ(palette.selected(), 0);
}

TEST(CommandPaletteTest, ActionStringsSelectOnlyShownRows)
{
    PaletteFixture f;
    CommandPaletteController palette =
        f.palette(false, {{u"/p/a"_qs, u"prox one"_qs, 0}, {u"/p/b"_qs, u"prox two"_qs, 0}});
    palette.search(u"pro"_qs);
    ASSERT_EQ(shownTitles(palette),
              (QStringList{u"Projects"_qs, u"New Project"_qs, u"Open project…"_qs, u"prox one"_qs,
                           u"prox two"_qs}));
    // Used by palette:close alone. Its text differs from the "close" of the callbacks, which shows
    // which of the two ran.
    const auto close = [&f] { f.calls << u"closed by palette"_qs; };
    const struct {
        const char16_t* action;
        bool handled;
    } cases[] = {
        {u"palette:select:7", true},
        {u"palette:select:5", true},
        {u"palette:select:x", true},
        {u"palette:select:-1", true},
        {u"palette:select:99999999999999", true},
        {u"palette:select:", true},
        {u"palette:sideways", false},
        {u"navigate:/home", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handlePaletteAction(QString::fromUtf16(c.action), palette, close), c.handled);
    EXPECT_TRUE(f.calls.isEmpty()) << f.calls.join(u", "_qs).toStdString();

    // Moves from row 0 to row 1, New Project, whose command goes to /home. This also shows that
    // the refused indices above left the selection alone.
    EXPECT_TRUE(handlePaletteAction(u"palette:down"_qs, palette, close));
    EXPECT_TRUE(handlePaletteAction(u"palette:activate"_qs, palette, close));
    EXPECT_EQ(f.calls, (QStringList{u"close"_qs, u"go /home"_qs}));
    // Selecting runs the row at once, with no separate activate: index 4 is "prox two" at /p/b.
    EXPECT_TRUE(handlePaletteAction(u"palette:select:4"_qs, palette, close));
    EXPECT_EQ(f.calls.last(), u"open /p/b");
    EXPECT_TRUE(handlePaletteAction(u"palette:close"_qs, palette, close));
    EXPECT_EQ(f.calls.last(), u"closed by palette");
}

} // namespace
} // namespace quorl::testing
