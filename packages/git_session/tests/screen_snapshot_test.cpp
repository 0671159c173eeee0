// The screen pictures of the git window, rendered headless in an overlay: which pairs a change
// compares (the whole screen, then each switcher branch as added, removed, same or changed), the
// share of differing pixels of a real render, the screens that get no picture, and the bounds of
// the picture and pair caches.

#include "git_session/screen_snapshot_diff.h"

#include "theme_scheme/default_theme.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// A screen of two bands filling 390 × 844: `topRows` rows of `top`, the rest white.
QString bands(const char* top, int topRows)
{
    return u"Column\n"
           u"  ColoredBox color:'"_s + QString::fromLatin1(top) + u"'\n"_s +
           u"    SizedBox width:390 height:"_s + QString::number(topRows) + u"\n"_s +
           u"  ColoredBox color:'#FFFFFF'\n"_s +
           u"    SizedBox width:390 height:"_s + QString::number(844 - topRows) + u"\n"_s;
}

QStringList specTexts(const std::vector<SnapshotPairSpec>& specs)
{
    QStringList texts;
    for (const SnapshotPairSpec& spec : specs)
        texts << (spec.label.isEmpty() ? u"(screen)"_s : spec.label) + u' ' + spec.state;
    return texts;
}

// The parser runs on an engine: the tester's.
class ScreenSnapshotSpecs : public ::testing::Test {
protected:
    tk::ViewTester tester;
};

TEST_F(ScreenSnapshotSpecs, TheWholeScreenComesFirstThenEachBranchByItsState)
{
    const QString before = u"Column\n"
                           u"  Switcher $tab\n"
                           u"    Text 'a'\n"
                           u"    Text 'b' id:'login'\n"
                           u"    Text 'c' id:'gone'\n"_s;
    // "login" moved within the file but reads the same: only the first branch changed.
    const QString after = u"Column\n"
                          u"  Text 'header'\n"
                          u"  Switcher $tab\n"
                          u"    Text 'a2'\n"
                          u"    Text 'b' id:'login'\n"
                          u"    Text 'd' id:'new'\n"_s;
    EXPECT_EQ(specTexts(OffscreenScreenSnapshots::pairSpecs(before, after, u"/p/home.quorl"_s)),
              (QStringList{u"(screen) changed"_s, u"$tab → default changed"_s,
                           u"$tab → login same"_s, u"$tab → gone removed"_s,
                           u"$tab → new added"_s}));
    // A new screen has nothing to compare with.
    EXPECT_EQ(specTexts(OffscreenScreenSnapshots::pairSpecs(std::nullopt, after, u"/p/h.quorl"_s)),
              (QStringList{u"(screen) added"_s}));
    // A screen that does not parse has no branches, and the screen pair stays.
    EXPECT_EQ(specTexts(OffscreenScreenSnapshots::pairSpecs(u"Column\n  Text 'x\n"_s,
                                                             u"Column\n\tText ("_s,
                                                             u"/p/h.quorl"_s)),
              (QStringList{u"(screen) changed"_s}));
}

TEST_F(ScreenSnapshotSpecs, AppShellsAreKnownByTheirFirstWordOnAnyLine)
{
    struct Case {
        const char16_t* source;
        bool shell;
    };
    const Case cases[] = {
        {u"AppMainBuilder\n  Text 'x'\n", true},
        {u"import 'theme'\nAppMainBuilder title:'Shop'\n", true},
        {u"Column\n  Text 'AppMainBuilder'\n", false},
        {u"AppMainBuilderish\n", false},
        {u"  AppMainBuilder\n", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffscreenScreenSnapshots::isAppShellSource(QString::fromUtf16(c.source)), c.shell)
            << QString::fromUtf16(c.source).toStdString();
}

TEST_F(ScreenSnapshotSpecs, TheRevisionRootIsThePathLessTheFileItEndsWith)
{
    const SnapshotFiles files = {{u"data/theme/light.json"_s, u"{}"_s},
                                 {u"quorl/screens/home.quorl"_s, u"Text 'x'"_s}};
    EXPECT_EQ(OffscreenScreenSnapshots::rootOf(u"/w/site/quorl/screens/home.quorl"_s, files),
              u"/w/site"_s);
    EXPECT_EQ(OffscreenScreenSnapshots::rootOf(u"C:\\w\\site\\quorl\\screens\\home.quorl"_s, files),
              u"C:/w/site"_s);
    // Not among the revision's files: its own folder.
    EXPECT_EQ(OffscreenScreenSnapshots::rootOf(u"/w/site/other/x.quorl"_s, files),
              u"/w/site/other"_s);
}

// Renders in an overlay shown by a headless tester, pumping frames until the comparison ends.
class ScreenSnapshotRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        tester.pumpView(tk::make<tk::Overlay>({.initialEntries = {std::make_shared<tk::OverlayEntry>(
                                                  tk::OverlayEntry::Options{
                                                      .builder = [](tk::BuildContext&) {
                                                          return tk::make<tk::SizedBox>({});
                                                      }})}}));
        overlay = tester.state<tk::OverlayState>(tk::Finder::byType<tk::Overlay>());
        ASSERT_TRUE(overlay);
        snapshots->overlayProvider = [this] { return overlay; };
    }

    std::optional<SnapshotDiffResult> compare(const QString& before, const QString& after)
    {
        return compareSides(SnapshotSide{before, {}}, SnapshotSide{after, {}});
    }

    std::optional<SnapshotDiffResult> compareSides(std::optional<SnapshotSide> before,
                                                   SnapshotSide after)
    {
        bool done = false;
        std::optional<SnapshotDiffResult> answer;
        auto comparing = snapshots->compare(std::move(after), std::move(before), path);
        auto finishing = std::move(comparing).then([&](std::optional<SnapshotDiffResult> result) {
            answer = std::move(result);
            done = true;
        });
        // Each render waits on frames: a generous bound of fake time, never of real time.
        for (int i = 0; i < 2000 && !done; ++i)
            tester.pump(Duration::fromMilliseconds(16));
        EXPECT_TRUE(done) << "the comparison did not end";
        return answer;
    }

    QImage picture(const QString& key) const
    {
        const std::optional<QByteArray> png = snapshots->bytes(key);
        return png ? QImage::fromData(*png, "PNG") : QImage();
    }

    tk::ViewTester tester;
    tk::OverlayState* overlay = nullptr;
    std::shared_ptr<OffscreenScreenSnapshots> snapshots = std::make_shared<OffscreenScreenSnapshots>();
    QString path = u"/p/quorl/home.quorl"_s;
};

TEST_F(ScreenSnapshotRender, AQuarterOfThePixelsRepaintedGivesAQuarter)
{
    const std::optional<SnapshotDiffResult> result =
        compare(bands("#FFFFFF", 211), bands("#E53935", 211));
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->ratio, 0.25);
    const QImage before = picture(result->beforeKey);
    const QImage after = picture(result->afterKey);
    const QImage diff = picture(result->diffKey);
    for (const QImage* image : {&before, &after, &diff})
        EXPECT_EQ(image->size(), QSize(390, 844));
    // The render is of the screen, not of the overlay it was placed in.
    EXPECT_EQ(QColor(after.pixel(195, 100)), QColor(u"#E53935"_s));
    EXPECT_EQ(QColor(after.pixel(195, 600)), QColor(Qt::white));
    EXPECT_EQ(QColor(before.pixel(195, 100)), QColor(Qt::white));
    // The difference marks the repainted band and leaves the rest unmarked.
    EXPECT_NE(diff.pixel(195, 100), diff.pixel(195, 600));
    ASSERT_EQ(result->variants.size(), 1u);
    EXPECT_EQ(result->variants[0].state, u"changed"_s);
    EXPECT_DOUBLE_EQ(result->variants[0].ratio, 0.25);
}

TEST_F(ScreenSnapshotRender, AnUnchangedRenderDiffersNowhereAndSameBranchesAreNotDrawn)
{
    const QString before = u"Column\n"
                           u"  Text 'Title'\n"
                           u"  Switcher $tab\n"
                           u"    Text 'one'\n"
                           u"    Text 'two' id:'b'\n"_s;
    // A comment is no change of the render, and neither branch changed.
    const QString after = u"// reworded later\n"_s + before;
    const std::optional<SnapshotDiffResult> result = compare(before, after);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ratio, 0.0);
    ASSERT_EQ(result->variants.size(), 3u);
    EXPECT_EQ(result->variants[1].label, u"$tab → default"_s);
    EXPECT_EQ(result->variants[1].state, u"same"_s);
    EXPECT_TRUE(result->variants[1].beforeKey.isEmpty());
    EXPECT_EQ(result->variants[2].state, u"same"_s);
}

TEST_F(ScreenSnapshotRender, AChangedBranchIsRenderedPinnedToItself)
{
    const QString before = u"Switcher $tab\n"
                           u"  ColoredBox color:'#FFFFFF'\n"
                           u"    SizedBox width:390 height:844\n"
                           u"  ColoredBox color:'#FFFFFF' id:'b'\n"
                           u"    SizedBox width:390 height:844\n"_s;
    QString after = before;
    after.replace(after.lastIndexOf(u"#FFFFFF"_s), 7, u"#000000"_s);
    const std::optional<SnapshotDiffResult> result = compare(before, after);
    ASSERT_TRUE(result);
    // The screen shows its first branch, which is unchanged; the pinned second differs wholly.
    EXPECT_EQ(result->ratio, 0.0);
    ASSERT_EQ(result->variants.size(), 3u);
    EXPECT_EQ(result->variants[1].state, u"same"_s);
    EXPECT_EQ(result->variants[2].label, u"$tab → b"_s);
    EXPECT_EQ(result->variants[2].state, u"changed"_s);
    EXPECT_DOUBLE_EQ(result->variants[2].ratio, 1.0);
    EXPECT_EQ(QColor(picture(result->variants[2].afterKey).pixel(10, 10)), QColor(Qt::black));
}

TEST_F(ScreenSnapshotRender, AppShellsNewScreensAndNoOverlayGiveNoPicture)
{
    EXPECT_FALSE(compare(u"AppMainBuilder\n"_s, u"AppMainBuilder title:'x'\n"_s));
    EXPECT_FALSE(compareSides(std::nullopt, SnapshotSide{bands("#FFFFFF", 10), {}}));
    snapshots->overlayProvider = [] { return nullptr; };
    const std::optional<SnapshotDiffResult> none =
        compare(bands("#FFFFFF", 10), bands("#000000", 10));
    EXPECT_FALSE(none);
    EXPECT_FALSE(snapshots->bytes(u"git-snap:unknown:before"_s));
}

TEST_F(ScreenSnapshotRender, PairsAreRememberedAndDrawnAgainOncePushedOutOfThePictureCache)
{
    const QString before = bands("#FFFFFF", 100);
    const QString after = bands("#000000", 100);
    const std::optional<SnapshotDiffResult> first = compare(before, after);
    ASSERT_TRUE(first);
    // The same pair again is answered from the memo: no render happens without an overlay.
    snapshots->overlayProvider = [] { return nullptr; };
    EXPECT_EQ(compare(before, after), first);
    snapshots->overlayProvider = [this] { return overlay; };
    // Sixteen other pairs (48 pictures) push the first one's pictures out.
    for (int rows = 1; rows <= 16; ++rows) {
        const std::optional<SnapshotDiffResult> other =
            compare(bands("#FFFFFF", rows), bands("#000000", rows));
        ASSERT_TRUE(other) << rows;
        ASSERT_TRUE(snapshots->bytes(other->diffKey)) << rows;
    }
    EXPECT_FALSE(snapshots->bytes(first->beforeKey));
    // Now the memo cannot answer without pictures: the pair is drawn again, under its old keys.
    snapshots->overlayProvider = [] { return nullptr; };
    EXPECT_FALSE(compare(before, after));
    snapshots->overlayProvider = [this] { return overlay; };
    const std::optional<SnapshotDiffResult> again = compare(before, after);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->beforeKey, first->beforeKey);
    EXPECT_TRUE(picture(again->diffKey).size() == QSize(390, 844));
}

TEST_F(ScreenSnapshotRender, TheOldestMemoisedPairIsForgottenPastTheBound)
{
    snapshots->limits.pairs = 2;
    for (int rows = 1; rows <= 3; ++rows)
        ASSERT_TRUE(compare(bands("#FFFFFF", rows), bands("#000000", rows))) << rows;
    // Its pictures are still kept, but its memo is gone: answering it needs a render again.
    snapshots->overlayProvider = [] { return nullptr; };
    EXPECT_FALSE(compare(bands("#FFFFFF", 1), bands("#000000", 1)));
    EXPECT_TRUE(compare(bands("#FFFFFF", 2), bands("#000000", 2)));
    EXPECT_TRUE(compare(bands("#FFFFFF", 3), bands("#000000", 3)));
}

TEST_F(ScreenSnapshotRender, ComparisonsAskedTogetherRunOneAfterAnother)
{
    std::vector<int> ended;
    auto first = snapshots->compare(SnapshotSide{bands("#000000", 50), {}},
                                    SnapshotSide{bands("#FFFFFF", 50), {}}, path);
    auto second = snapshots->compare(SnapshotSide{bands("#000000", 60), {}},
                                     SnapshotSide{bands("#FFFFFF", 60), {}}, path);
    auto markingFirst = std::move(first).then([&](auto) { ended.push_back(1); });
    auto markingSecond = std::move(second).then([&](auto) { ended.push_back(2); });
    for (int i = 0; i < 4000 && ended.size() < 2; ++i)
        tester.pump(Duration::fromMilliseconds(16));
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
}

// The working tree and a revision of one screen are drawn in the same theme, the project's: the
// working tree reads its theme file from the disk, as the revision reads it from its files.
TEST_F(ScreenSnapshotRender, TheWorkingTreeIsDrawnInTheProjectsThemeLikeTheRevision)
{
    QTemporaryDir project;
    const QString theme = u"{\"colors\": {\"primary\": \"#00AA00\"}}"_s;
    ASSERT_TRUE(QDir().mkpath(project.filePath(u"data/theme"_s)));
    QFile file(project.filePath(u"data/theme/light.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(theme.toUtf8());
    file.close();
    const QString screen = u"ColoredBox color:{theme.colors.primary}\n"
                           u"  SizedBox width:390 height:844\n"_s;
    snapshots->recipeProvider = [] {
        SnapshotRecipe recipe;
        recipe.baseThemeDocuments = defaultThemeDocuments();
        recipe.themeLayers = {{u"light"_s, {u"data/theme/light.json"_s}}};
        recipe.themeMode = u"light"_s;
        return std::optional<SnapshotRecipe>(recipe);
    };
    QStringList read;
    snapshots->diskLoader = [&read](const QString& at) -> std::optional<QString> {
        read << at;
        QFile disk(at);
        if (!disk.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(disk.readAll());
    };
    snapshots->workingTreeRoot = [&project] { return std::optional<QString>(project.path()); };
    path = project.filePath(u"quorl/home.quorl"_s);

    const SnapshotSide revision{
        screen, {{u"quorl/home.quorl"_s, screen}, {u"data/theme/light.json"_s, theme}}};
    const std::optional<SnapshotDiffResult> result =
        compareSides(revision, SnapshotSide{screen, {}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ratio, 0.0) << "one theme on both sides";
    EXPECT_EQ(QColor(picture(result->afterKey).pixel(195, 400)), QColor(u"#00AA00"_s));
    EXPECT_EQ(QColor(picture(result->beforeKey).pixel(195, 400)), QColor(u"#00AA00"_s));
    EXPECT_TRUE(read.contains(project.filePath(u"data/theme/light.json"_s)))
        << read.join(u", "_s).toStdString();
}

} // namespace
} // namespace quorl
