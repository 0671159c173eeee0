// The edit board as the user sees it: the dotted ground zooming with the board, each artboard in
// a rounded frame with the theme's shadow, its caption above.

#include "visual_edit/edit_board.h"

#include "design_tokens/quorl_editor_theme.h"

#include "engine/fake_clock.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

std::vector<ArtboardSpec> twoScreens()
{
    return {{.id = u"/"_s,
             .source = u"Column\n  Text 'Home'\n  Text 'Welcome back'\n"_s,
             .path = u"quorl/main.quorl"_s,
             .title = u"/"_s,
             .group = 0,
             .order = 0,
             .pin = std::nullopt},
            {.id = u"/about"_s,
             .source = u"Column\n  Text 'About'\n"_s,
             .path = u"quorl/about.quorl"_s,
             .title = u"/about"_s,
             .group = 1,
             .order = 0,
             .pin = std::nullopt}};
}

class EditBoardLookTest : public ::testing::Test {
protected:
    void show()
    {
        tester.pumpView(EditorThemeScope::wrap(
                            QuorlEditorTheme::light(),
                            tk::make<EditBoard>({.artboards = twoScreens(),
                                                 .artboardSize = QSizeF(160, 240),
                                                 .brightness = u"light"_s})),
                        tk::Size{800, 500});
        // The fit lands after the first frame; the artboards render in process.
        for (int i = 0; i < 20; ++i)
            tester.pump(Duration::fromMilliseconds(100));
    }

    tk::ViewTester tester;
};

TEST_F(EditBoardLookTest, ShowsTheArtboardsFramedOnTheDottedGround)
{
    show();
    const QImage image = tester.captureImage();
    const QuorlColors& colors = QuorlEditorTheme::light().colors();
    // The board fits at 100 % (never enlarged): two 160-pixel artboards and their gaps,
    // 2 x (160 + 40) + 96 = 496 wide and 240 + 24 + 48 + 96 = 408 high, centred.
    const double dx = (800 - 496) / 2.0;
    const double dy = (500 - 408) / 2.0;
    // A dot at board (12, 12) and the canvas colour beside it.
    const QRgb canvas = colors.canvas.value();
    EXPECT_NE(image.pixel(int(dx + 12), int(dy + 12)), canvas) << "a dot";
    EXPECT_EQ(image.pixel(int(dx + 20), int(dy + 20)), canvas) << "the ground between dots";
    // The frame's top-left corner is rounded: its very corner pixel is not the page colour.
    const int frameLeft = int(dx + 48);
    const int frameTop = int(dy + 48 + 24);
    const QRgb page = QuorlColors::light().backgroundPage.value();
    EXPECT_NE(image.pixel(frameLeft, frameTop), page);
    EXPECT_EQ(image.pixel(frameLeft + 20, frameTop + 120), page);
    const tk::GoldenResult result = tk::matchesGolden(
        image, QStringLiteral(VISUAL_EDIT_GOLDEN_DIR), u"edit_board_light"_s);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

} // namespace
} // namespace quorl
