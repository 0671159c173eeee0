/*
 * Checks how a main file's routes become artboards, how a Switcher splits a screen into variants,
 * and how the artboards are arranged and fitted into a view. The fixture runs the board builder
 * over an in-memory map of files, keyed by real paths in a temporary project folder, and logs each
 * read. The later tests need no files: they call the variant, layout and import lookup functions
 * directly on hand-made input.
 */
#include "visual_edit/edit_board_layout.h"
#include "visual_edit/route_board.h"
#include "visual_edit/screen_variants.h"

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

class RouteBoardTest : public ::testing::Test {
protected:
    // A path in the project folder (a real folder: containment resolves real paths).
    QString p(const QString& name) const { return project + u'/' + name; }

    // Builds the board for the given text of main.quorl, which is passed in directly and need not
    // be in the file map. The clock is advanced up to 50 times until the specs arrive; a task that
    // never ends fails and yields an empty list.
    std::vector<ArtboardSpec> build(const QString& main)
    {
        const QString path = p(u"main.quorl"_s);
        std::optional<std::vector<ArtboardSpec>> result;
        BoardFileReader reader = [this](QString file) -> Task<std::optional<QString>> {
            // Logged before the lookup, so a request for a missing file counts as a read too.
            reads << file;
            if (!files.contains(file))
                co_return std::nullopt;
            co_return files.value(file);
        };
        auto done = buildRouteBoard(main, path, reader, project).then(
            [&](std::vector<ArtboardSpec> specs) { result = std::move(specs); });
        for (int i = 0; i < 50 && !result; ++i)
            clock->advanceMillis(1);
        EXPECT_TRUE(result);
        return result.value_or(std::vector<ArtboardSpec>{});
    }

    // Flattens each spec to one line of id, group, order and title, so a whole board can be
    // compared at once and a mismatch prints readably.
    static QStringList ids(const std::vector<ArtboardSpec>& specs)
    {
        QStringList out;
        for (const ArtboardSpec& spec : specs)
            out << u"%1 g%2 o%3 | %4"_s.arg(spec.id).arg(spec.group).arg(spec.order).arg(spec.title);
        return out;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, u"test"_s}};
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;
    // The canonical form has symbolic links resolved. Where the temporary folder is reached
    // through a link, the keys of the file map would otherwise differ from the paths the board
    // asks for.
    QString project = QDir(folder.path()).canonicalPath();
    QHash<QString, QString> files;
    QStringList reads;
};

TEST_F(RouteBoardTest, AMainFileWithoutReadableRoutesIsTheOnlyArtboard)
{
    // The fallback artboard takes the full path as its id but only the file name as its title.
    const QStringList alone{p(u"main.quorl"_s) + u" g0 o0 | main.quorl"_s};
    EXPECT_EQ(ids(build(u"Column\n  Text 'a'\n"_s)), alone);
    EXPECT_EQ(ids(build(u"AppMainBuilder\n  AppRoute '/gone'\n"_s)), alone);
}

TEST_F(RouteBoardTest, RoutesReadTheirScreenFilesAndNumberTheGroupsOfThoseRead)
{
    files[p(u"a.quorl"_s)] = u"Text 'a'\n"_s;
    files[p(u"b.quorl"_s)] = u"Text 'b'\n"_s;
    const std::vector<ArtboardSpec> specs = build(
        u"AppMainBuilder\n  AppRoute '/'\n  AppRoute '/missing'\n  AppRoute '/a'\n  AppRoute '/b/:id'\n"_s);
    // The routes '/' and '/missing' give no artboard and use up no group number, so '/b/:id' gets
    // group 1 although it is the fourth route. Its parameter is left out of the file name, which
    // gives b.quorl.
    EXPECT_EQ(ids(specs), (QStringList{u"/a g0 o0 | /a"_s, u"/b/:id g1 o0 | /b/:id"_s}));
    EXPECT_EQ(specs[1].path, p(u"b.quorl"_s));
    EXPECT_EQ(specs[1].source, u"Text 'b'\n"_s);
}

TEST_F(RouteBoardTest, RoutesThatLeadOutOfTheProjectAreNeverRead)
{
    // The file does exist in the map under the cleaned path, so an escape would bring back its
    // text rather than fail as missing.
    files[QDir::cleanPath(project + u"/../../x.quorl"_s)] = u"Text 'secret'\n"_s;
    const std::vector<ArtboardSpec> specs =
        build(u"AppMainBuilder\n  AppRoute '/../../x'\n  AppRoute '/../x'\n"_s);
    EXPECT_EQ(ids(specs), QStringList{p(u"main.quorl"_s) + u" g0 o0 | main.quorl"_s});
    // The board alone would look the same if the file had been read and then dropped. The empty
    // log shows that the reader was not even asked.
    EXPECT_TRUE(reads.isEmpty()) << reads.join(u", "_s).toStdString();
}

TEST_F(RouteBoardTest, ASwitcherGivesOneArtboardPerVariant)
{
    files[p(u"home.quorl"_s)] =
        u"Column\n  Switcher   $tab  \n    Text 'a'\n    Text 'b' id: login\n    Text 'c'\n"_s;
    const std::vector<ArtboardSpec> specs = build(u"AppMainBuilder\n  AppRoute '/home'\n"_s);
    // The suffix gives the switcher and the variant, so sw0v1 is the second child of the first
    // Switcher. The title calls the first child the default, and a later one by its id or, without
    // one, by its index. All variants share the screen's group and differ in order.
    EXPECT_EQ(ids(specs), (QStringList{u"/home#sw0v0 g0 o0 | /home · Switcher $tab (default)"_s,
                                       u"/home#sw0v1 g0 o1 | /home · Switcher $tab (login)"_s,
                                       u"/home#sw0v2 g0 o2 | /home · Switcher $tab (#2)"_s}));
    ASSERT_TRUE(specs[1].pin);
    ASSERT_EQ(specs[1].pin->pins.size(), 1u);
    EXPECT_EQ(specs[1].pin->pins[0].childIndex, 1);
    // "Column" and its line break take 7 characters and the indent 2, so the Switcher starts at
    // offset 9.
    EXPECT_EQ(specs[1].pin->pins[0].containerOffset, 9);
}

TEST_F(RouteBoardTest, NestedSwitchersPinTheOuterFirstAndOneChildIsNoContainer)
{
    const QString source = u"Switcher\n  Switcher\n    Text 'a'\n    Text 'b'\n  Switcher\n    Text 'c'\n"_s;
    const std::vector<ArtboardSpec> specs = routeSpecs(source, u"/s"_s, u"/s"_s, u"s.quorl"_s, 0);
    // The outer Switcher and the first inner one have two children each, which makes four
    // variants. The last one has a single child and adds none.
    ASSERT_EQ(specs.size(), 4u);
    EXPECT_EQ(specs[0].title, u"/s · Switcher (default)"_s);
    EXPECT_EQ(specs[2].id, u"/s#sw1v0"_s);
    // The inner Switcher starts at 11, after 9 characters of the first line and 2 of indent. It
    // lies in the outer one's child 0, so that child has to be pinned as well or the variant would
    // not be shown.
    EXPECT_EQ(specs[2].pin, (ArtboardPin{{SwitcherPin{0, 0}, SwitcherPin{11, 0}}}));

    QuorlParseOptions options;
    options.sourcePath = u"s.quorl"_s;
    std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(source, options);
    // The first two pins select a path to Text 'b'. The other two, a child index past the end and
    // an offset where no element starts, must have no effect.
    applyVariantPins(*root, {SwitcherPin{0, 0}, SwitcherPin{11, 1}, SwitcherPin{11, 5},
                             SwitcherPin{999, 0}});
    const QuorlElementRef outer = root->childElements().at(0);
    ASSERT_EQ(outer->childElements().size(), 1u);
    const QuorlElementRef inner = outer->childElements().at(0);
    ASSERT_EQ(inner->childElements().size(), 1u);
    EXPECT_EQ(inner->childElements().at(0)->positionalParams().at(0), Value(u"b"_s));
}

TEST(ScreenVariants, OnlyASwitcherHasAStateArgument)
{
    const QString source = u"Switcher   $state  \nTabs $x\n"_s;
    EXPECT_EQ(stateArgumentOf(source, 0, u"Switcher"_s), u"$state"_s);
    // "Tabs" starts at offset 20, right after the first line and its line break. It has an
    // argument, but as another kind of element it yields none.
    EXPECT_EQ(stateArgumentOf(source, 20, u"Tabs"_s), QString());
    // An offset past the end of the text is answered with nothing and must not be read.
    EXPECT_EQ(stateArgumentOf(source, 500, u"Switcher"_s), QString());
}

// Fills only the id, the group and the order; the other fields keep their defaults.
ArtboardSpec artboard(const char* id, int group, int order = 0)
{
    ArtboardSpec spec;
    spec.id = QString::fromUtf8(id);
    spec.group = group;
    spec.order = order;
    return spec;
}

QStringList rowIds(const BoardRows& rows)
{
    QStringList out;
    for (const auto& row : rows) {
        QStringList cells;
        for (const ArtboardSpec& spec : row)
            cells << spec.id;
        out << cells.join(u',');
    }
    return out;
}

TEST(EditBoardLayout, SingleScreensFillANearSquareGridAndVariantsTakeARow)
{
    // Five single screens give rows of three, so the second row holds the remaining two.
    EXPECT_EQ(rowIds(layoutBoardRows({artboard("a", 0), artboard("b", 1), artboard("c", 2),
                                      artboard("d", 3), artboard("e", 4)})),
              (QStringList{u"a,b,c"_s, u"d,e"_s}));
    // The input is shuffled on purpose: rows follow the group, and variants the order within it.
    // The three variants of group 1 take a row of their own, which also keeps "a" and "z" from
    // sharing one.
    EXPECT_EQ(rowIds(layoutBoardRows({artboard("z", 2), artboard("v2", 1, 2), artboard("a", 0),
                                      artboard("v0", 1, 0), artboard("v1", 1, 1)})),
              (QStringList{u"a"_s, u"v0,v1,v2"_s, u"z"_s}));
}

TEST(EditBoardLayout, OnePhoneArtboardFitsAtTwoThirdsCentred)
{
    const QSizeF content = boardContentSize(layoutBoardRows({artboard("a", 0)}), {393, 852});
    // The content is 136 wider and 168 higher than the artboard itself, so the fit has to count
    // the space around it too.
    EXPECT_EQ(content, QSizeF(529, 1020));
    const std::optional<BoardFit> fit = fitBoard({600, 700}, content);
    ASSERT_TRUE(fit);
    // The height is the tighter side: 700 × 0.95 / 1020 is about 0.652. The scaled content is then
    // about 344.9 by 665, and half of what is left over gives 127.6 and 17.5.
    EXPECT_NEAR(fit->scale, 0.652, 0.001);
    EXPECT_NEAR(fit->dx, 127.6, 0.1);
    EXPECT_NEAR(fit->dy, 17.5, 0.1);
    // A large view does not enlarge the board beyond its own size.
    EXPECT_DOUBLE_EQ(fitBoard({5000, 5000}, content)->scale, 1.0);
    // With no width there is nothing to fit into, so the result is empty rather than a scale of
    // zero.
    EXPECT_FALSE(fitBoard({0, 700}, content));
    // The key depends on which artboards are there and not on their group numbers, so renumbering
    // the groups leaves it unchanged.
    EXPECT_EQ(boardFitKey({artboard("a", 0)}), boardFitKey({artboard("a", 3)}));
    EXPECT_NE(boardFitKey({artboard("a", 0)}), boardFitKey({artboard("a", 0), artboard("b", 1)}));
}

TEST(EditBoardLayout, ImportsAreLookedUpBesideTheArtboardThenByName)
{
    EXPECT_EQ(boardDirname(u"screens/home.quorl"_s), u"screens"_s);
    EXPECT_EQ(boardDirname(u"/home.quorl"_s), QString());
    // The order is the priority: the artboard's folder comes before the bare path, and in each
    // place the name as written comes before the one with the extension added.
    EXPECT_EQ(importLookupPaths(u"screens"_s, u"parts/header"_s),
              (QStringList{u"screens/parts/header"_s, u"screens/parts/header.quorl"_s,
                           u"parts/header"_s, u"parts/header.quorl"_s}));
}

} // namespace
} // namespace quorl
