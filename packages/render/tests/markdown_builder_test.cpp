// The "Markdown" element through the page pipeline: blocks to views, the copy button on the fake
// clock, the highlighter hook, and loading "src" once per scope with a memo that forgets.

#include "element_test_support.h"

#include "render/builders/markdown/markdown_builder.h"
#include "render/builders/markdown/markdown_copy_button.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"

#include "toolkit/rendering/table_box.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/table.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>

namespace quorl::testing {
namespace markdown_builder_test {

// Markdown files in memory, counting reads.
class MarkdownFiles final : public QuorlDataLoaderInterface {
public:
    // Contents by path. A path that is missing here stands for a failed load.
    QHash<QString, QString> files;
    // Counts failed loads as well, since it goes up before the lookup.
    int reads = 0;

    // The path is taken by value, so the coroutine holds its own copy however long it runs.
    Task<std::optional<QString>> loadString(QString path) override
    {
        ++reads;
        if (!files.contains(path))
            co_return std::nullopt;
        co_return files.value(path);
    }
};

class MarkdownBuilderTest : public ElementsTest {
protected:
    MarkdownBuilderTest()
    {
        // The hooks and the memo are shared beyond one fixture. Setting both anew for each test
        // keeps a file loaded by one test from being served to the next.
        QuorlRegister::hooks().dataLoader = files;
        QuorlMarkdownBuilder::clearMemo();
    }

    // The texts of the rich texts on the page, in order.
    QStringList richTexts() const
    {
        QStringList texts;
        for (const tk::RichText* text : viewsOf<tk::RichText>())
            texts << text->props().text.toPlainText();
        return texts;
    }
    // Finds the first rich text whose whole plain text, all runs joined, equals the argument. On a
    // miss it records a failure and returns null without ending the test, so the caller must check
    // the pointer before using it.
    const tk::RichText* richTextOf(const QString& text) const
    {
        for (const tk::RichText* view : viewsOf<tk::RichText>()) {
            if (view->props().text.toPlainText() == text)
                return view;
        }
        ADD_FAILURE() << "no text " << text.toStdString();
        return nullptr;
    }
    // The glyphs of the icons on the page, in order.
    QStringList iconGlyphs() const
    {
        QStringList glyphs;
        for (const tk::Icon* icon : viewsOf<tk::Icon>())
            glyphs << (icon->props().icon ? icon->props().icon->glyph : QString());
        // An icon view without an icon adds an empty string, so the list still has one entry per
        // view.
        return glyphs;
    }
    // Shows one Markdown element with the text at the page's top-left corner.
    void showMarkdown(const QString& markdown, const QString& params = {})
    {
        QString escaped = markdown;
        // Backslashes must be doubled first. Done last, the step would also double those added for
        // quotes and newlines: it's would become it\\'s instead of it\'s, and the quote would end
        // the literal early.
        escaped.replace(u"\\"_qs, u"\\\\"_qs)
            .replace(u"'"_qs, u"\\'"_qs)
            .replace(u"\n"_qs, u"\\n"_qs);
        // The alignment lets the element take its own size instead of filling the page, and the
        // key lets rectOf() find it. The params follow the text on the same line, so nested ones
        // must bring their own newline and indent.
        show(u"Align alignment:topLeft\n  Markdown key:'md' text:'"_qs + escaped + u"' "_qs +
                 params,
             {400, 600});
    }

    // Shared with the data loader hook, so a file changed by a test is seen at the next load.
    // Members are initialized before the constructor's body runs, which is why the hook can be
    // given it there.
    std::shared_ptr<MarkdownFiles> files = std::make_shared<MarkdownFiles>();
};

TEST_F(MarkdownBuilderTest, BlankTextTakesNoSpace)
{
    showMarkdown(u"\n   \n\n"_qs);
    EXPECT_EQ(rectOf(u"md"_qs).size(), (tk::Size{0, 0}));
}

TEST_F(MarkdownBuilderTest, HeadingsScaleTheBaseSize)
{
    showMarkdown(u"# Title\n###### Small\nplain"_qs, u"\n    #style fontSize:14"_qs);
    const tk::RichText* title = richTextOf(u"Title"_qs);
    const tk::RichText* small = richTextOf(u"Small"_qs);
    ASSERT_TRUE(title && small);
    // A first-level heading doubles the base size, 14 * 2 = 28. A sixth-level one stays at 14 and
    // differs from plain text by its weight.
    EXPECT_EQ(title->props().text.style->fontSize, 28);
    EXPECT_EQ(title->props().text.style->fontWeight, 700);
    EXPECT_EQ(small->props().text.style->fontSize, 14);
    EXPECT_EQ(small->props().text.style->fontWeight, 700);
}

TEST_F(MarkdownBuilderTest, AQuoteDrawsItsBarDownTheStartSide)
{
    showMarkdown(u"> quoted words"_qs);
    const std::vector<tk::Element*> texts = tester.findAll(tk::Finder::byType<tk::RichText>());
    // There must be just one rich text, so that the rectangle taken next is surely the quote's.
    ASSERT_EQ(texts.size(), 1u);
    const tk::Rect text = tester.globalRect(tk::Finder::byType<tk::RichText>());
    const QImage image = tester.captureImage(1.0);
    // The bottom-right pixel of the 400 by 600 page, far from the one-line quote, gives the plain
    // background colour to compare with.
    const QColor background = image.pixelColor(399, 599);
    const int middle = int((text.top + text.bottom) / 2);
    // The bar is 3 px wide, 10 px before the text.
    EXPECT_NE(image.pixelColor(int(text.left) - 12, middle), background)
        << "a bar before the text, the height of the quote";
    // This point is 2 px above the text and 20 px along it, where a border around the whole quote,
    // rather than a bar beside it, could show.
    EXPECT_EQ(image.pixelColor(int(text.left) + 20, int(text.top) - 2), background)
        << "no line above it";
}

TEST_F(MarkdownBuilderTest, ListItemsShowTheirGutter)
{
    showMarkdown(u"3. third\n- bullet\n- [X] done\n- [ ] open\n  - nested"_qs);
    QStringList gutters;
    for (const tk::Text* text : viewsOf<tk::Text>())
        gutters << text->props().data;
    // Five items give only three gutter texts. The first keeps its written number 3, the plain and
    // the nested bullet show a dot, and the two task items show icons instead. The capital X
    // counts as done.
    EXPECT_EQ(gutters, (QStringList{u"3."_qs, u"•"_qs, u"•"_qs}));
    EXPECT_EQ(iconGlyphs(), (QStringList{u"check_box"_qs, u"check_box_outline_blank"_qs}));
    const auto icons = viewsOf<tk::Icon>();
    EXPECT_EQ(icons[0]->props().size, 18) << "the base size 14 plus 4";
}

TEST_F(MarkdownBuilderTest, InlineSpansAreStyledAndLinksAccented)
{
    showMarkdown(u"a **b** *c* `d` [e](https://x.test)"_qs, u"linkColor:'#FF00AA00'"_qs);
    const tk::RichText* text = richTextOf(u"a b c d e"_qs);
    ASSERT_TRUE(text);
    const auto& runs = text->props().text.children;
    // The eight runs are "a ", "b", " ", "c", " ", "d", " " and "e": the spaces between styled
    // pieces are runs of their own.
    ASSERT_EQ(runs.size(), 8u);
    auto runOf = [&](const QString& piece) -> const tk::TextStyle& {
        for (const tk::TextSpan& run : runs) {
            if (run.text == piece)
                return *run.style;
        }
        // The lambda returns a reference, so a miss needs a style that outlives the call.
        static const tk::TextStyle none;
        ADD_FAILURE() << piece.toStdString();
        return none;
    };
    EXPECT_EQ(runOf(u"b"_qs).fontWeight, 700);
    EXPECT_EQ(runOf(u"c"_qs).fontStyle, tk::FontStyle::italic);
    EXPECT_EQ(runOf(u"d"_qs).fontFamily, u"monospace"_qs);
    EXPECT_EQ(runOf(u"e"_qs).color, tk::Color(0xFF00AA00u));
    EXPECT_EQ(runOf(u"e"_qs).decoration, int(tk::underline));
}

// A rebuild of the page with the same text and look reuses the blocks (no parse, no views built
// again); a new look builds them again.
TEST_F(MarkdownBuilderTest, ARebuildKeepsItsBlocksUntilTheTextOrTheLookChanges)
{
    const QString text = u"a [e](https://x.test)"_qs;
    showMarkdown(text, u"linkColor:'#FF00AA00'"_qs);
    // Kept to compare addresses only. After the next show the old view may be gone, so it must not
    // be read through this pointer.
    const tk::RichText* before = richTextOf(u"a e"_qs);
    ASSERT_TRUE(before);
    showMarkdown(text, u"linkColor:'#FF00AA00'"_qs);
    EXPECT_EQ(richTextOf(u"a e"_qs), before) << "the same view, not built again";

    showMarkdown(text, u"linkColor:'#FFAA0000'"_qs);
    const tk::RichText* recoloured = richTextOf(u"a e"_qs);
    ASSERT_TRUE(recoloured);
    // The link is the last piece of the text, so its run is the last child.
    EXPECT_EQ(recoloured->props().text.children.back().style->color, tk::Color(0xFFAA0000u));
    // The colour stays as in the show before, so only the text can be what brings new blocks.
    showMarkdown(u"a [f](https://x.test)"_qs, u"linkColor:'#FFAA0000'"_qs);
    EXPECT_TRUE(richTextOf(u"a f"_qs)) << "a new text is parsed again";
}

TEST_F(MarkdownBuilderTest, SelectableTextIsSelectableInEveryBlock)
{
    showMarkdown(u"# Head\nplain\n- item"_qs, u"selectable:true"_qs);
    // One each for the heading, the paragraph and the list item.
    EXPECT_EQ(viewsOf<tk::SelectableText>().size(), 3u);
    showMarkdown(u"# Head\nplain\n- item"_qs);
    EXPECT_TRUE(viewsOf<tk::SelectableText>().empty());
}

TEST_F(MarkdownBuilderTest, TableCellsFollowTheirColumnAlignment)
{
    // The separator row has only two cells for three columns. The third column gets no alignment
    // from it and falls back to the start side, in the header and in the body.
    showMarkdown(u"| a | b | c |\n|:-:|--:|\n| 1 | 2 | 3 |"_qs);
    const struct {
        const char* text;
        tk::TextAlign align;
    } cells[] = {{"a", tk::TextAlign::center},
                 {"b", tk::TextAlign::end},
                 {"c", tk::TextAlign::start},
                 {"1", tk::TextAlign::center},
                 {"3", tk::TextAlign::start}};
    for (const auto& cell : cells) {
        const tk::RichText* text = richTextOf(QString::fromUtf8(cell.text));
        ASSERT_TRUE(text) << cell.text;
        EXPECT_EQ(text->props().textAlign, cell.align) << cell.text;
    }
    EXPECT_EQ(richTextOf(u"a"_qs)->props().text.style->fontWeight, 700) << "the header is bold";
    // The table is at least as wide as the room there is.
    EXPECT_EQ(rectOf(u"md"_qs).width(), 400);
}

// Each column is as wide as its own widest cell, so a short column stays narrow beside a long one.
TEST_F(MarkdownBuilderTest, EachTableColumnIsAsWideAsItsWidestCell)
{
    // The widest cell of the first column is in the body, not in the header, so sizing by the
    // header row alone would fail here.
    showMarkdown(u"| a | b |\n|---|---|\n| a much longer cell | x |"_qs);
    // The sideways scroller lays out an unseen copy for its height: both copies agree.
    const std::vector<tk::Element*> tables = tester.findAll(tk::Finder::byType<tk::Table>());
    ASSERT_FALSE(tables.empty());
    // The column widths are known only to the render object, after layout, so the test goes from
    // the element to that.
    auto* table = dynamic_cast<tk::RenderTable*>(tables.front()->renderObject());
    ASSERT_TRUE(table);
    const std::vector<double>& widths = table->columnWidths();
    ASSERT_EQ(widths.size(), 2u);
    // The first copy of a cell's text (the scroller lays out an unseen second one).
    auto textWidth = [&](const QString& text) {
        const auto* box = dynamic_cast<tk::RenderBox*>(
            tester.findAll(tk::Finder::byText(text)).front()->renderObject());
        return box ? box->size().width : 0.0;
    };
    // A table narrower than the room grows every column alike, so the columns still differ by
    // what their widest cells differ by (an even split would make them equal).
    EXPECT_NEAR(
        widths[0] - widths[1],
        textWidth(u"a much longer cell"_qs) - std::max(textWidth(u"b"_qs), textWidth(u"x"_qs)), 1);
}

TEST_F(MarkdownBuilderTest, LiveCodeBlocksHaveACopyButtonThatShowsACheckAfterTheLastPress)
{
    // Two fenced blocks, of which only the second has "live" after its language.
    showMarkdown(u"```\nplain\n```\n\n```quorl live\nText 'hi'\n```"_qs);
    ASSERT_EQ(viewsOf<QuorlMarkdownCopyButton>().size(), 1u) << "only the live block";
    const tk::Finder button = tk::Finder::byKey(Value(u"quorl-md-copy"_qs));
    EXPECT_EQ(iconGlyphs(), QStringList{u"content_copy"_qs});

    tester.tap(button);
    tester.pump();
    // The code alone is copied, without the fences or a final newline.
    EXPECT_EQ(tester.clipboard().text(), u"Text 'hi'"_qs);
    EXPECT_EQ(iconGlyphs(), QStringList{u"check"_qs});
    tester.pump(Duration::fromMilliseconds(1000));
    tester.tap(button);
    // Time is counted from the first press. The second press comes at 1000 ms, so the check is due
    // to go at 1000 + 1500 = 2500. It is still there at 2000 and at 2499, and gone at 2501. A
    // timer left from the first press would have ended it at 1500.
    tester.pump(Duration::fromMilliseconds(1000));
    EXPECT_EQ(iconGlyphs(), QStringList{u"check"_qs}) << "2000 ms after the first press";
    tester.pump(Duration::fromMilliseconds(499));
    EXPECT_EQ(iconGlyphs(), QStringList{u"check"_qs});
    tester.pump(Duration::fromMilliseconds(2));
    EXPECT_EQ(iconGlyphs(), QStringList{u"content_copy"_qs}) << "1500 ms after the second";
    // The press made while the check was showing copied the text again.
    EXPECT_EQ(tester.clipboard().writes(), 2);

    // "copyable" gives every block its button.
    showMarkdown(u"```\nplain\n```"_qs, u"copyable:true"_qs);
    EXPECT_EQ(viewsOf<QuorlMarkdownCopyButton>().size(), 1u);
}

TEST_F(MarkdownBuilderTest, TheHighlighterColoursTheCodeItKnows)
{
    QStringList asked;
    QuorlRegister::hooks().codeHighlighter = [&](const QString& language, const QString& code,
                                                 bool dark) -> std::optional<QuorlHighlightedCode> {
        asked << language + u'|' + code + (dark ? u"|dark"_qs : u"|light"_qs);
        // The language arrives as written in the fence, "Quorl", so the comparison has to ignore
        // case itself. An empty result means the hook has no colours for this code, as for the
        // block without a language.
        if (language.toLower() != u"quorl")
            return std::nullopt;
        // The second run has no colour of its own; the foreground is expected on the style of the
        // whole text, which covers it.
        return QuorlHighlightedCode{.background = 0xFF101010u,
                                    .foreground = 0xFFEEEEEEu,
                                    .runs = {{u"Text"_qs, 0xFF0000FFu}, {u" 'x'"_qs, {}}}};
    };
    showMarkdown(u"```Quorl\nText 'x'\n```\n\n```\nplain\n```"_qs);
    EXPECT_EQ(asked, (QStringList{u"Quorl|Text 'x'|light"_qs, u"|plain|light"_qs}));
    // The page has two code blocks, but only one view carries this key.
    EXPECT_EQ(tester.findAll(tk::Finder::byKey(Value(u"quorl-md-code"_qs))).size(), 1u);
    const tk::RichText* code = richTextOf(u"Text 'x'"_qs);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->props().text.children.at(0).style->color, tk::Color(0xFF0000FFu));
    EXPECT_EQ(code->props().text.style->color, tk::Color(0xFFEEEEEEu));
    EXPECT_EQ(code->props().text.style->fontFamily, u"monospace"_qs);
    EXPECT_FALSE(code->props().softWrap);
    // The hook refers to asked, a local of this test, so it must be removed before the test
    // returns.
    QuorlRegister::hooks().codeHighlighter = nullptr;
}

TEST_F(MarkdownBuilderTest, ElementsOfOneFileLoadItOnceUntilTheMemoIsCleared)
{
    files->files.insert(u"docs/a.md"_qs, u"first"_qs);
    const QString page = u"Column\n  Markdown src:'docs/a.md'\n  Markdown src:'docs/a.md'"_qs;
    show(page);
    // Gives the load a frame in which its result can reach the page.
    tester.pump();
    // Two elements with the same path share a single read.
    EXPECT_EQ(files->reads, 1);
    EXPECT_EQ(richTexts(), (QStringList{u"first"_qs, u"first"_qs}));

    // An edited file shows only once the memo is cleared (before a render).
    files->files.insert(u"docs/a.md"_qs, u"second"_qs);
    show(page);
    tester.pump();
    EXPECT_EQ(richTexts(), (QStringList{u"first"_qs, u"first"_qs}));
    QuorlMarkdownBuilder::clearMemo();
    // The added text at the end of the list shows that the new page is the one on screen.
    show(page + u"\n  Text 'rebuilt'"_qs);
    tester.pump();
    EXPECT_EQ(richTexts(), (QStringList{u"second"_qs, u"second"_qs, u"rebuilt"_qs}));
    // One read before the memo was cleared and one after; showing the page again in between read
    // nothing.
    EXPECT_EQ(files->reads, 2);
}

TEST_F(MarkdownBuilderTest, AFailedLoadIsNotKept)
{
    show(u"Markdown src:'docs/new.md' key:'md'"_qs);
    tester.pump();
    EXPECT_EQ(richTexts(), QStringList());
    // The failure leaves no entry in the memo, so a later element with this path asks the loader
    // again.
    EXPECT_EQ(QuorlMarkdownBuilder::memoSize(), 0);

    files->files.insert(u"docs/new.md"_qs, u"now here"_qs);
    // The element now sits under a Column, at another place in the tree than before.
    show(u"Column\n  Markdown src:'docs/new.md' key:'md'"_qs);
    tester.pump();
    EXPECT_EQ(richTexts(), QStringList{u"now here"_qs});
    // The failed read counts as one and the successful read as the other.
    EXPECT_EQ(files->reads, 2);
}

} // namespace markdown_builder_test
} // namespace quorl::testing
