/*
 * Drives the editor's popups in a view tester and checks what they show, where they stand and what
 * they hand back. The first tests pump a popup by itself: a placed card, the hover card, then the
 * value editors, whose callbacks merely record the text they are given. The later ones put a model
 * and its widget in the tester, load a file from an in-memory file system and type or press as a
 * user would, so that the outcome can be read from the document. Popups open and loads finish over
 * several frames, so those tests call settle between an action and its checks.
 */
#include "code_editor/code_editor_model.h"
#include "code_editor/code_editor_painter.h"
#include "code_editor/code_editor_widget.h"
#include "code_editor/completion_popup.h"
#include "code_editor/hover_tooltip.h"
#include "code_editor/popup_inside.h"
#include "code_editor/value_editor_popups.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_ui/kit/quorl_color_picker.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"

#include "analyzer/analysis_result.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"
#include "vocabulary/builder_registry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// The Text or RichText view showing exactly `text`.
tk::Finder shownText(const QString& text)
{
    // The quoted text is the finder's description; the lambda does the matching. A Text also
    // builds a RichText with the same words, so one label can match twice. Tests using this finder
    // therefore ask whether the result is empty and do not count it.
    return tk::Finder::byPredicate(u"text \""_s + text + u'"', [text](const tk::Element& e) {
        return (dynamic_cast<const tk::Text*>(&e.view()) ||
                dynamic_cast<const tk::RichText*>(&e.view())) &&
               e.view().shownText() == text;
    });
}

// The Text view (not the RichText it builds) showing exactly `text`.
tk::Finder plainText(const QString& text)
{
    // Leaving out the RichText keeps a label to one element, which is why the taps on "OK" are
    // aimed with this finder.
    return tk::Finder::byPredicate(u"label \""_s + text + u'"', [text](const tk::Element& e) {
        return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
    });
}

// A popup pumped by itself has no application around it, so its theme and its localized strings
// are supplied by the two scopes wrapped here.
tk::ViewPtr themed(tk::ViewPtr child, const QuorlEditorTheme& theme = QuorlEditorTheme::dark())
{
    return EditorThemeScope::wrap(theme,
                                  tk::make<EditorLocalizationsScope>({.child = std::move(child)}));
}

// The card joins the two as "name: type", so paramOf("width", "double") is looked up on screen as
// "width: double".
ParamDescriptor paramOf(const QString& name, const QString& type)
{
    ParamDescriptor param;
    param.name = name;
    param.hostType = type;
    return param;
}

// A hover card stands at its origin, moved left only as far as it must to end inside the editor;
// one wider than the editor is given the editor's width.
TEST(PopupInsideTest, APopupNearTheRightEdgeMovesLeftJustEnoughToFitWhole)
{
    const struct {
        double originX;
        double width;
        double left;
        double shownWidth;
    } cases[] = {{20, 120, 20, 120}, {250, 120, 180, 120}, {-5, 120, 0, 120}, {50, 400, 0, 300}};
    // The tester is 300 wide, so a card 120 wide can start no further right than 180: an origin of
    // 250 becomes 180. An origin of -5 is raised to 0, and a card 400 wide is cut to 300 and
    // starts at 0.
    tk::ViewTester tester{{.size = {300, 200}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.originX);
        // The stack expands to the tester's size, which stands in for the editor's area. The card
        // carries a key so that its rectangle can be read back after layout.
        tester.pumpView(tk::make<tk::Stack>(
            {.fit = tk::StackFit::expand,
             .children = {tk::make<tk::SizedBox>({}),
                          popupInside({c.originX, 40},
                                      tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"card"_s)),
                                                              .width = c.width,
                                                              .height = 30}))}}));
        const tk::Rect card = tester.globalRect(tk::Finder::byKey(Value(u"card"_s)));
        EXPECT_EQ(card.left, c.left);
        EXPECT_EQ(card.top, 40);
        EXPECT_EQ(card.width(), c.shownWidth);
    }
}

TEST(HoverTooltipTest, ListsTenParametersAndCountsTheRest)
{
    tk::ViewTester tester{{.size = {600, 400}}};
    HoverInfo info{.element = u"Box"_s};
    // Fourteen parameters, p0 to p13, are four more than the card lists: p9 is the last one shown,
    // p10 the first left out, and the rest is summed up as "...+4".
    for (int i = 0; i < 14; ++i)
        info.params.push_back(paramOf(u"p%1"_s.arg(i), u"int"_s));
    ContentBlock doc;
    doc.text = u"A box."_s;
    info.content.push_back(doc);
    tester.pumpView(themed(tk::make<HoverTooltip>({.info = info})));
    EXPECT_FALSE(tester.findAll(shownText(u"p9: int"_s)).empty());
    EXPECT_TRUE(tester.findAll(shownText(u"p10: int"_s)).empty());
    EXPECT_FALSE(tester.findAll(shownText(u"...+4"_s)).empty());
    EXPECT_FALSE(tester.findAll(shownText(u"A box."_s)).empty());

    // A hovered parameter: its signature, values and no list.
    ParamDescriptor align = paramOf(u"align"_s, u"String"_s);
    align.allowedValues = QStringList{u"start"_s, u"end"_s};
    // The same info still holds its fourteen parameters, so the missing "p0: int" and "...+4"
    // below show that a hovered parameter replaces the list and is not added to it.
    info.hoveredParam = align;
    tester.pumpView(themed(tk::make<HoverTooltip>({.info = info})));
    EXPECT_FALSE(tester.findAll(shownText(u"align: String"_s)).empty());
    EXPECT_FALSE(tester.findAll(shownText(u"allowed: start, end"_s)).empty());
    EXPECT_TRUE(tester.findAll(shownText(u"p0: int"_s)).empty());
    EXPECT_TRUE(tester.findAll(shownText(u"...+4"_s)).empty());

    // The card is as tall as what it says, not the 300 it may grow to.
    tester.pumpView(themed(tk::make<tk::Align>(
        {.alignment = tk::Alignment::topLeft(),
         .child = tk::make<HoverTooltip>({.key = tk::valueKey(Value(u"card"_s)), .info = info})})));
    // Align lets the card be smaller than the 400 high tester, so this is the height the card
    // chose. The bounds are loose because the exact figure depends on font metrics.
    const double height = tester.globalRect(tk::Finder::byKey(Value(u"card"_s))).height();
    EXPECT_GT(height, 40);
    EXPECT_LT(height, 120);
}

// The card's names take the colours of the code they stand for: the light editor's own on the
// light theme, where the dark editor's pale blue could not be read.
TEST(HoverTooltipTest, NamesTakeTheCodeColoursOfTheTheme)
{
    tk::ViewTester tester{{.size = {600, 400}}};
    const HoverInfo info{.element = u"Box"_s, .params = {paramOf(u"width"_s, u"double"_s)}};
    // Returns the colour of the first match that has one. With firstSpan the name is the first
    // child span, as in "width: double", where only the name is compared; the text must then have
    // child spans. The cast relies on byPaintedText finding RichText views. The fallback 0 equals
    // none of the expected colours, which all have full alpha, so a missing colour fails the
    // comparison.
    const auto colourOf = [&](const QString& text, bool firstSpan) {
        for (tk::Element* element : tester.findAll(tk::Finder::byPaintedText(text))) {
            const tk::TextSpan& span =
                static_cast<const tk::RichText&>(element->view()).props().text;
            const tk::TextSpan& named = firstSpan ? span.children.front() : span;
            if (named.style && named.style->color)
                return named.style->color->value();
        }
        return 0u;
    };
    const struct {
        const QuorlEditorTheme& theme;
        std::uint32_t element;
        std::uint32_t param;
    } cases[] = {{QuorlEditorTheme::dark(), 0xFF569CD6, 0xFF9CDCFE},
                 {QuorlEditorTheme::light(), 0xFF0000FF, 0xFF001080}};
    // Both themes go through the same tester, so the second round also checks that a card already
    // on screen takes new colours when the theme around it changes.
    for (const auto& c : cases) {
        tester.pumpView(themed(tk::make<HoverTooltip>({.info = info}), c.theme));
        EXPECT_EQ(colourOf(u"Box"_s, false), c.element);
        EXPECT_EQ(colourOf(u"width: double"_s, true), c.param);
    }
}

// ---- The value editors

class ValueEditorViewTest : public ::testing::Test {
protected:
    // Builds the registered editor for a kind and pumps it alone. The callbacks only record, so
    // nothing closes the editor after an apply or a cancel and a test can go on pressing its
    // buttons. A failed assertion here leaves show but not the test that called it.
    void show(const QString& kind, const QString& value, QStringList options = {})
    {
        const InlineAffordance* editor = InlineAffordanceRegistry::standard().find(kind);
        ASSERT_TRUE(editor);
        tester.pumpView(themed(tk::make<tk::Center>({.child = editor->buildEditor(
            value, options,
            {.onApply = [this](const QString& text) { applied.push_back(text); },
             .onCancel = [this] { ++cancels; },
             .onPreview = [this](const QString& text) { previewed.push_back(text); }})})));
        tester.pump();
    }
    tk::ViewTester tester{{.size = {400, 400}}};
    QStringList applied;
    QStringList previewed;
    int cancels = 0;
};

TEST_F(ValueEditorViewTest, AChoicePreviewsOnHoverAndCommitsOnTap)
{
    // The value has spaces around it, as it may have when cut out of source text, and the editor
    // must still open on it.
    show(u"enum"_s, u" start "_s, {u"start"_s, u"center"_s, u"end"_s});
    tester.hover(tester.globalRect(tk::Finder::byKey(Value(u"value:option:center"_s))).center());
    tester.pump();
    // Hovering reports the option as a preview and applies nothing; the tap afterwards is what
    // commits, and it commits the tapped option and not the previewed one.
    EXPECT_EQ(previewed, QStringList{u"center"_s});
    EXPECT_TRUE(applied.isEmpty());
    tester.tap(tk::Finder::byKey(Value(u"value:option:end"_s)));
    EXPECT_EQ(applied, QStringList{u"end"_s});
}

TEST_F(ValueEditorViewTest, SwitchingTheUnitKeepsTheAmount)
{
    show(u"duration"_s, u"300ms"_s);
    tester.tap(tk::Finder::byKey(Value(u"value:unit:s"_s)));
    // The number is kept as written and only the suffix changes: 300ms becomes 300s, not 0.3s. The
    // switch is just a preview until OK is tapped.
    EXPECT_EQ(previewed, QStringList{u"300s"_s});
    tester.tap(tk::Finder::byKey(Value(u"value:ok"_s)));
    EXPECT_EQ(applied, QStringList{u"300s"_s});
    tester.tap(tk::Finder::byKey(Value(u"value:cancel"_s)));
    EXPECT_EQ(cancels, 1);
}

TEST_F(ValueEditorViewTest, TheSliderPreviewsSnappedDecimals)
{
    show(u"double"_s, u"0.2"_s);
    EXPECT_FALSE(tester.findAll(shownText(u"0"_s)).empty()) << "the readout's whole part";
    EXPECT_FALSE(tester.findAll(shownText(u"20"_s)).empty()) << "and its hundredths";
    const tk::Rect slider = tester.globalRect(tk::Finder::byKey(Value(u"value:slider"_s)));
    // The tap lands at 71 percent of the slider's width, off any step, so that the value has to be
    // snapped to come out as a multiple of 0.05.
    tester.tapAt({slider.left + slider.width() * 0.71, slider.center().dy});
    tester.pump();
    ASSERT_FALSE(previewed.isEmpty());
    const double shown = previewed.back().toDouble();
    // The tolerance is one step of 0.05 plus a little for rounding, since the track may be inset
    // from the slider's edges.
    EXPECT_NEAR(shown, 0.7, 0.051) << previewed.back().toStdString();
    // For 0.7 this is fmod(70.5, 5) = 0.5. The added 0.5 keeps a product such as 69.9999 from
    // giving a remainder near 5 where one near 0 is meant.
    EXPECT_NEAR(std::fmod(shown * 100 + 0.5, 5), 0.5, 0.01) << "a multiple of 0.05";
    tester.tap(tk::Finder::byKey(Value(u"value:ok"_s)));
    EXPECT_EQ(applied, QStringList{previewed.back()});
}

TEST_F(ValueEditorViewTest, AColourThatIsNoColourOpensThePickerAtBlack)
{
    const InlineAffordance* colour = InlineAffordanceRegistry::standard().find(u"color"_s);
    ASSERT_TRUE(colour && colour->hasIndicator());
    // The text cannot be read as a colour. Pressing OK without choosing anything then returns the
    // picker's starting colour, which shows where it opened.
    show(u"color"_s, u"#nothing"_s);
    tester.tap(plainText(u"OK"_s));
    EXPECT_EQ(applied, QStringList{u"#000000"_s});
}

// ---- In the editor

class FixedCompletions final : public CompletionProvider {
public:
    // Ignores the analysis, the text and the caret and returns the same two rows, so the popup
    // tests do not depend on real completion rules. Just the first row has a detail, so "widget"
    // on screen can come from that row alone.
    std::vector<CompletionItem> complete(const AnalysisResult&, const QString&, int,
                                         const AnalysisResult*) const override
    {
        return {{.label = u"Text"_s, .kind = CompletionKind::elementName, .detail = u"widget"_s},
                {.label = u"TextField"_s, .kind = CompletionKind::elementName}};
    }
};

class EditorPopupsTest : public ::testing::Test {
protected:
    EditorPopupsTest()
    {
        AnalysisProviders providers;
        // The registry is created once, when the lambda is, and the same empty one is handed out
        // on each call.
        providers.registry = [registry = std::make_shared<const BuilderRegistry>()] {
            return registry;
        };
        model = std::make_shared<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, u"/p"_s, nullptr, providers},
            .measurer =
                std::make_unique<ParagraphLineMeasurer>(editorTextStyle(13, u"monospace"_s)),
            .onChanged = [this](const QString& text) { emitted.push_back(text); },
            .completionProvider = [](const std::shared_ptr<const BuilderRegistry>&) {
                return std::make_shared<const FixedCompletions>();
            },
        });
    }
    // Alternates Qt's event queue with tester frames, because work finished in one may be waited
    // for by the other. Each round moves the tester by 20 ms, so the default of 20 rounds covers
    // 400 ms and settle(2) covers 40 ms.
    void settle(int rounds = 20)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            tester.pump(Duration::fromMilliseconds(20));
        }
    }
    // The widget is mounted before the file exists, so the text reaches a view that is already on
    // screen. The load's result is dropped; settle gives it time to finish.
    void open(const QString& text)
    {
        tester.pumpView(themed(tk::make<CodeEditorWidget>({.model = model})));
        files.putFile(u"/p/main.quorl"_s, text);
        (void)model->loadFile(u"/p/main.quorl"_s);
        settle();
    }

    // The tester's engine outlives the model.
    tk::ViewTester tester{{.size = {600, 300}}};
    // The model keeps a pointer to files and a callback that appends to emitted. Both are declared
    // before it and so are destroyed after it.
    InMemoryEditorFileSystem files;
    std::vector<QString> emitted;
    std::shared_ptr<CodeEditorModel> model;
};

TEST_F(EditorPopupsTest, TypingOpensTheListAndATapAcceptsARow)
{
    open(u"Page\n"_s);
    // The caret goes to the empty second line, so the typed "T" is the whole word being completed.
    model->document().setCursor({1, 0});
    tester.binding().handleTextInput({.commit = u"T"_s});
    settle(2);
    ASSERT_FALSE(tester.findAll(tk::Finder::byKey(Value(u"completion:1"_s))).empty());
    EXPECT_FALSE(tester.findAll(shownText(u"widget"_s)).empty()) << "the detail column";
    const tk::Rect popup = tester.globalRect(tk::Finder::byKey(Value(u"editor:completion"_s)));
    // Two rows of 24 and 2 more make 50, far below the tester's height of 300.
    EXPECT_EQ(popup.height(), 2 * 24 + 2) << "a short list is as high as its rows";
    tester.tap(tk::Finder::byKey(Value(u"completion:1"_s)));
    settle(2);
    // The accepted label replaces the typed "T"; if it were inserted after it, the line would read
    // "TTextField".
    EXPECT_EQ(model->document().text(), u"Page\nTextField"_s);
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"editor:completion"_s))).empty());
}

// Typed near the editor's right edge, the list moves left to end inside the editor, whole; a
// tap on a row that stands over other text accepts the row, where the word was typed (the text
// under it neither takes the press nor moves the caret there).
TEST_F(EditorPopupsTest, TheListOfAWordTypedAtTheRightEdgeEndsInsideTheEditorAndTakesATap)
{
    open(u"Page\n"_s + QString(60, u' ') + u"\nBox\nBox\nBox\n"_s);
    // Sixty spaces push the caret towards the right edge, and the Box lines below give the list
    // some text to cover.
    model->document().setCursor({1, 60});
    tester.binding().handleTextInput({.commit = u"T"_s});
    settle(2);
    const tk::Rect popup = tester.globalRect(tk::Finder::byKey(Value(u"editor:completion"_s)));
    ASSERT_GT(popup.width(), 0);
    EXPECT_LE(popup.right, 600) << "the editor is 600 wide";
    // A left edge above 0 shows that the list was moved and not stretched over the editor's full
    // width.
    EXPECT_GT(popup.left, 0);
    tester.tap(tk::Finder::byKey(Value(u"completion:1"_s)));
    settle(2);
    EXPECT_EQ(model->document().text(),
              u"Page\n"_s + QString(60, u' ') + u"TextField\nBox\nBox\nBox\n"_s);
}

TEST_F(EditorPopupsTest, AColourValueShowsItsSwatchAndOpensThePickerOnAPress)
{
    open(u"Box\n  color: #FF0000\n"_s);
    EXPECT_EQ(tester.findAll(tk::Finder::byType<QuorlCheckerboard>()).size(), 1u)
        << "one swatch in front of the value";
    const tk::Rect rows = tester.globalRect(tk::Finder::byType<CodeRowsView>());
    // The value starts at column 9, after "  color: ". The x position adds the gutter, its
    // separator and the column's own offset, then 4 more to land inside; one and a half line
    // heights down is the middle of the second line.
    const double x = model->gutterWidth() + kGutterSeparator + model->xFromCol(1, 9) + 4;
    tester.tapAt({rows.left + x, rows.top + model->lineHeight() * 1.5});
    settle(5);
    // The key ends in the value's offset in the document: "Box" and its line break take 4
    // characters and the value starts 9 further on, which makes 13.
    ASSERT_FALSE(tester.findAll(tk::Finder::byKey(Value(u"editor:value:13"_s))).empty())
        << "the colour picker below the value";
    // The OK label is looked for inside this popup only. Accepting the colour unchanged must close
    // the picker and leave the text as it was.
    tester.tap(tk::Finder::descendant(tk::Finder::byKey(Value(u"editor:value:13"_s)),
                                      plainText(u"OK"_s)));
    settle(5);
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"editor:value:13"_s))).empty());
    EXPECT_EQ(model->document().text(), u"Box\n  color: #FF0000\n"_s);
}

TEST_F(EditorPopupsTest, TheDurationEditorOpenedByAPressTakesTypedDigits)
{
    open(u"AnimatedOpacity opacity:1 duration:300ms\n"_s);
    // A press on the text gives the editor the keyboard; the value's editor opens from it (as a
    // press on a typed value does, with the project's vocabulary).
    const tk::Rect rows = tester.globalRect(tk::Finder::byType<CodeRowsView>());
    tester.tapAt({rows.left + 200, rows.top + model->lineHeight() * 0.5});
    // The value fills columns 35 to 40: "AnimatedOpacity " takes 16 characters, "opacity:1 " 10
    // and "duration:" 9. On the first line the offset and the column are equal, hence the repeated
    // numbers.
    model->openAffordanceEditor(
        {.kind = u"duration"_s, .range = {{35, 0, 35}, {40, 0, 40}}, .value = u"300ms"_s});
    settle(5);
    const tk::Finder popup = tk::Finder::byKey(Value(u"editor:value:35"_s));
    ASSERT_FALSE(tester.findAll(popup).empty()) << tester.dumpElements().toStdString();
    // The amount field has the keyboard: what is typed lands in it, not in the document.
    tester.binding().handleTextInput({.commit = u"5"_s});
    settle(2);
    EXPECT_EQ(model->document().text(), u"AnimatedOpacity opacity:1 duration:300ms\n"_s);
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    settle(5);
    EXPECT_TRUE(tester.findAll(popup).empty()) << "Enter applies and closes it";
    // The typed 5 went behind the 300 in the amount field, and the unit was kept, so 300ms became
    // 3005ms.
    EXPECT_EQ(model->document().text(), u"AnimatedOpacity opacity:1 duration:3005ms\n"_s);
    // The text has the keyboard again, its caret showing before anything is typed.
    EXPECT_TRUE(model->focused());
    tester.binding().handleTextInput({.commit = u"x"_s});
    settle(2);
    // The line has no "x" of its own, so a count of 1 proves that the key reached the document.
    EXPECT_EQ(model->document().lineAt(0).count(u'x'), 1) << model->document().text().toStdString();
}

} // namespace
} // namespace quorl
