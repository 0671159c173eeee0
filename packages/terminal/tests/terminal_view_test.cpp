// The terminal view: it sizes the model to the cells that fit (and keeps the size in a space
// smaller than a cell), paints the cells in the editor's colours, types into the model and
// leaves F6 to the window.

#include "terminal_session_support.h"

#include "terminal/terminal_palette.h"
#include "terminal/terminal_view.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Each test pumps its view through this wrapper, so the editor colours in force are the ones it
// chose.
tk::ViewPtr themed(const QuorlEditorTheme& theme, tk::ViewPtr child)
{
    return EditorThemeScope::wrap(theme, std::move(child));
}

// How many pixels of the image are exactly the colour.
int pixelsOf(const QImage& image, tk::Color color, const QRect& area)
{
    // QRect's right() and bottom() are the last pixels inside the area, hence <= in both loops: a
    // width of 3 from x = 8 covers 8, 9 and 10. The area must lie within the image, as
    // QImage::pixel() gives no usable colour outside it.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == color.value())
                ++count;
    return count;
}

TEST(QuorlTerminalViewTest, ResizesTheModelToWhatFitsAndKeepsItBelowOneCell)
{
    // Records each size the model reports, so the end of the test can tell that the tiny box
    // caused no further, smaller resize.
    std::vector<std::pair<int, int>> sizes;
    TerminalModel model({}, [&](int columns, int rows, int, int) {
        sizes.emplace_back(columns, rows);
    });
    tk::ViewTester tester{{.size = {400, 300}}};
    tester.pumpView(themed(QuorlEditorTheme::dark(), tk::make<QuorlTerminalView>({.model = &model})));
    const TerminalCellSize cell = terminalCellSize(12.5);
    // An assertion that ends the test, because the cell size divides the expected numbers below.
    ASSERT_GT(cell.width, 0);
    // The inset comes off both sides before the division, and the cast drops a partly fitting
    // cell. With an inset of 4 and cells 7.5 wide, 392 / 7.5 = 52.27 would give 52 columns.
    EXPECT_EQ(model.columns(), int((400 - 2 * QuorlTerminalView::kInset) / cell.width));
    EXPECT_EQ(model.rows(), int((300 - 2 * QuorlTerminalView::kInset) / cell.height));
    const auto fitted = std::make_pair(model.columns(), model.rows());
    // A space smaller than one cell keeps the last size.
    tester.pumpView(themed(QuorlEditorTheme::dark(),
                           tk::make<tk::Center>({.child = tk::make<tk::SizedBox>(
                                                     {.width = 12,
                                                      .height = 12,
                                                      .child = tk::make<QuorlTerminalView>(
                                                          {.model = &model})})})));
    EXPECT_EQ(std::make_pair(model.columns(), model.rows()), fitted);
    // back() on an empty vector is undefined, so the test has to stop here if no resize was
    // reported.
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), fitted);
}

TEST(QuorlTerminalViewTest, PaintsCellsInTheEditorsColoursAndRepaintsChangedRows)
{
    // The palette depends on both the theme's colours and its brightness, so each theme gets a
    // fresh model, tester and expected palette.
    for (const QuorlEditorTheme* theme : {&QuorlEditorTheme::dark(), &QuorlEditorTheme::light()}) {
        TerminalModel model({}, {});
        tk::ViewTester tester{{.size = {400, 200}}};
        tester.pumpView(themed(*theme, tk::make<QuorlTerminalView>({.model = &model})));
        const TerminalPalette palette = TerminalPalette::of(theme->colors(), theme->brightness());
        const TerminalCellSize cell = terminalCellSize(12.5);
        const QRect firstRow(int(QuorlTerminalView::kInset), int(QuorlTerminalView::kInset),
                             int(cell.width * 20), int(cell.height));
        // Spaces are written so that only backgrounds are painted and no glyph covers them. Four
        // cells take palette colour 1 (41), two take index 21 (48;5;21) and two the direct colour
        // 1, 2, 3, which is 0xFF010203 below. The wider run is why the first threshold is 40 and
        // the others 20.
        model.write(u"\x1b[41m    \x1b[0m \x1b[48;5;21m  \x1b[48;2;1;2;3m  \x1b[0m"_qs);
        tester.pump();
        QImage image = tester.captureImage();
        EXPECT_GT(pixelsOf(image, palette.base[1], firstRow), 40);
        EXPECT_GT(pixelsOf(image, palette.indexed(21), firstRow), 20);
        EXPECT_GT(pixelsOf(image, tk::Color(0xFF010203), firstRow), 20);
        // The page behind is the editor's.
        EXPECT_EQ(image.pixel(390, 190), palette.background.value());
        // A later write shows without a rebuild.
        model.write(u"\r\n\x1b[42m   "_qs);
        tester.pump();
        image = tester.captureImage();
        // The carriage return and line feed in the second write put the green cells one cell
        // height lower, at the same left edge.
        const QRect secondRow = firstRow.translated(0, int(cell.height));
        EXPECT_GT(pixelsOf(image, palette.base[2], secondRow), 40);
        // The first row must survive the repaint that the second row caused.
        EXPECT_GT(pixelsOf(image, palette.base[1], firstRow), 40);
    }
}

TEST(QuorlTerminalViewTest, KeysReachTheModelAndF6IsLeftToTheWindow)
{
    QByteArray sent;
    TerminalModel model([&](const QByteArray& bytes) { sent += bytes; }, {});
    tk::ViewTester tester;
    // The clipboard is a callback with fixed text, so the paste case does not depend on the system
    // clipboard.
    tester.pumpView(themed(QuorlEditorTheme::dark(),
                           tk::make<QuorlTerminalView>(
                               {.model = &model, .clipboardText = [] { return u"pasted"_qs; }})));
    tester.pump();
    using K = tk::LogicalKeyboardKey;
    struct Case {
        std::uint64_t logical;
        int modifiers;
        QByteArray bytes;
    };
    // Control with a letter sends the letter's low five bits: "c" is 0x63, and 0x63 & 0x1F = 0x03.
    // With Shift added, Control+V is a paste, so the bytes expected are the clipboard text and not
    // the control code 0x16.
    const std::vector<Case> cases = {
        {K::enter, 0, "\r"},
        {K::arrowUp, 0, "\x1b[A"},
        {std::uint64_t(u'c'), tk::kControlModifier, "\x03"},
        {std::uint64_t(u'v'), tk::kControlModifier | tk::kShiftModifier, "pasted"},
    };
    for (const Case& c : cases) {
        sent.clear();
        EXPECT_TRUE(tester.sendKey(c.logical, 0, c.modifiers));
        EXPECT_EQ(sent, c.bytes) << c.bytes.toHex().toStdString();
    }
    sent.clear();
    // A false result means the view did not take the key, with or without Shift, and the empty
    // buffer shows that nothing went to the program either.
    EXPECT_FALSE(tester.sendKey(tk::platformKey(Qt::Key_F6)));
    EXPECT_FALSE(tester.sendKey(tk::platformKey(Qt::Key_F6), 0, tk::kShiftModifier));
    EXPECT_TRUE(sent.isEmpty());
}

TEST(QuorlTerminalViewTest, ShowsLsColorThroughAPseudoTerminal)
{
    // A folder of its own holding one folder, so the listing is "dir" alone.
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"dir"_qs));
    terminal_test::TerminalSession session;
    // After the script, sh -c takes "sh" as $0 and the folder as $1, so the path needs no quoting
    // inside the script. The colour is forced rather than left to ls, and the sleep keeps the
    // program running while the screen is examined.
    ASSERT_TRUE(session.start(u"/bin/sh"_qs, {u"-c"_qs, u"cd \"$1\" && ls --color=always; sleep 30"_qs,
                                              u"sh"_qs, folder.path()}));
    tk::ViewTester tester{{.size = {400, 200}}};
    tester.pumpView(themed(QuorlEditorTheme::dark(),
                           tk::make<QuorlTerminalView>({.model = session.model.get()})));
    // The output arrives through the event loop, so the cell and the image may be read only after
    // this wait succeeds.
    ASSERT_TRUE(session.waitForScreen(u"dir"_qs));
    tester.pump();
    // ls paints folders bold blue: the editor's primary, brightened for bold.
    const TerminalCell cell = session.model->cell(0, 0);
    EXPECT_EQ(cell.text, u"d"_qs);
    EXPECT_TRUE(cell.bold);
    const TerminalPalette palette = TerminalPalette::of(QuorlColors::dark(), tk::Brightness::dark);
    const QImage image = tester.captureImage();
    const TerminalCellSize size = terminalCellSize(12.5);
    // Three cells wide, for the three letters of "dir".
    const QRect firstRow(int(QuorlTerminalView::kInset), int(QuorlTerminalView::kInset),
                         int(size.width * 3), int(size.height));
    // Blue is colour 4 and its bright form is 4 + 8 = 12. The threshold is low because thin,
    // smoothed glyphs leave few pixels in exactly that colour.
    EXPECT_GT(pixelsOf(image, palette.base[12], firstRow), 3);
}

} // namespace
} // namespace quorl
