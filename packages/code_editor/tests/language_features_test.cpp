/*
 * Drives a CodeEditorModel through keys, text input, pointer presses and hovers, and checks
 * completion, the hover card and the inline value editors. The fixture supplies a file system in
 * memory, a fixed-pitch measurer and fake providers that record what they are asked, so positions
 * and call counts can be computed by hand. A test usually calls show(), which loads a marked text,
 * places the caret and lets the analysis run; later input goes to the model, and timers move only
 * with the test clock. Edits are read from the document, while previews appear in the list of
 * emitted texts. The tests without the fixture check the rules for triggers, completion edits,
 * numbers and durations directly.
 */
#include "code_editor/code_editor_model.h"
#include "code_editor/undo_stack.h"
#include "code_editor/value_editor_popups.h"
#include "code_editor_test_support.h"

#include "analyzer/analysis_result.h"
#include "vocabulary/builder_registry.h"

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

using code_editor_test::CodeEditorEngineTest;
using code_editor_test::finishTask;

// Proposes the items it holds, records each question.
class FakeCompletionProvider final : public CompletionProvider {
public:
    std::vector<CompletionItem> complete(const AnalysisResult& result, const QString& source,
                                         int offset, const AnalysisResult*) const override
    {
        // The interface makes this method const, so the records have to be mutable. The source is
        // stored as a copy because later typing changes the document.
        asked.push_back({source, offset});
        // Kept as bare addresses that do not keep the analysis alive: compare them, do not read
        // through them.
        analyses.push_back(&result);
        // A test that sets answer makes the proposals depend on the text; otherwise each question
        // gets the same items.
        return answer ? answer(source, offset) : items;
    }
    std::vector<CompletionItem> items;
    std::function<std::vector<CompletionItem>(const QString&, int)> answer;
    mutable std::vector<std::pair<QString, int>> asked;
    mutable std::vector<const AnalysisResult*> analyses;
};

// Answers the word under the offset as the title; nothing over a blank.
class FakeHoverResolver final : public HoverResolver {
public:
    std::optional<HoverInfo> resolve(const AnalysisResult&, const QString& source,
                                     int offset) const override
    {
        // Counted before the early return, so a zero proves that the resolver was not called at
        // all, not merely that it found nothing.
        ++asked;
        // The length test has to come first, because an offset at the end of the text has no
        // character to read.
        if (offset >= source.size() || !source[offset].isLetter())
            return std::nullopt;
        // Widens the offset in both directions to the whole word: offset 1 in "Page" gives start 0
        // and end 4. Moves within one word therefore give equal answers, which the notice count in
        // the hover test depends on.
        int start = offset;
        while (start > 0 && source[start - 1].isLetter())
            --start;
        int end = offset;
        while (end < source.size() && source[end].isLetter())
            ++end;
        return HoverInfo{.element = source.mid(start, end - start)};
    }
    mutable int asked = 0;
};

// A typed detector as a vocabulary would give it: the value of every "width:" is a whole number.
void wholeNumbersAfterWidth(const AnalysisResult& result, const QString& text,
                            std::vector<ValueAffordance>& out)
{
    qsizetype at = 0;
    while ((at = text.indexOf(u"width: "_s, at)) >= 0) {
        // Seven is the length of "width: " with its blank, so start is the first character of the
        // value.
        const int start = int(at + 7);
        int end = start;
        while (end < text.size() && text[end].isDigit())
            ++end;
        // The analysis turns offsets into lines and columns, so the offsets have to belong to the
        // text that it was made from.
        out.push_back({.kind = u"int"_s,
                       .range = {result.locationForOffset(start), result.locationForOffset(end)},
                       .value = text.mid(start, end - start),
                       .options = std::nullopt});
        // The search goes on behind the value just read. Since end is at least seven past the
        // match, the loop moves forward even when no digit follows.
        at = end;
    }
}

// Characters 10 wide, lines 20 high, a view of 600 x 300; gutter 34 for fewer than 10 lines.
class LanguageFeaturesTest : public CodeEditorEngineTest {
protected:
    // Builds the model on the members of the fixture. The callbacks capture this and hand out the
    // shared fakes, so a test can fill completion->items after the model exists and the next
    // question will see them.
    std::unique_ptr<CodeEditorModel> makeModel()
    {
        auto made = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, u"/p"_s, nullptr, providers()},
            .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
            .onChanged = [this](const QString& text) { emitted.push_back(text); },
            .completionProvider = [this](const std::shared_ptr<const BuilderRegistry>&) {
                return completion;
            },
            .hoverResolver = [this](const std::shared_ptr<const BuilderRegistry>&) {
                return hover;
            },
            .typedAffordances = [](const std::shared_ptr<const BuilderRegistry>&) {
                return wholeNumbersAfterWidth;
            },
        });
        // The layout numbers in the tests come from here and from the measurer: a column is 10
        // wide, a row 20 high, and the text begins at x = 34 + 6 = 40.
        made->setViewportSize(600, 300);
        made->setFocused(true);
        return made;
    }
    AnalysisProviders providers()
    {
        AnalysisProviders made;
        made.registry = [this] { return registry; };
        return made;
    }
    // Opens a file holding `marked` ("|" where the caret goes) and lets its analysis run.
    void show(const QString& marked, const QString& path = u"/p/main.quorl"_s)
    {
        QString text = marked;
        // The first bar gives the position, but the next line removes them all. A second bar in
        // front of the caret cannot occur, yet one behind it would vanish from the text, so use
        // one bar per text.
        const qsizetype bar = text.indexOf(u'|');
        text.remove(u'|');
        files.putFile(path, text);
        finishTask(*clock, model->loadFile(path));
        // Without a bar the caret is left where loading the file put it.
        if (bar >= 0) {
            const QString before = text.left(bar);
            model->document().setCursor(
                {int(before.count(u'\n')), int(bar - before.lastIndexOf(u'\n') - 1)});
        }
        analyse();
        // Drops what loading emitted, so a test sees just the texts that its own steps send.
        emitted.clear();
    }
    // Moves the clock far enough for the pending analysis and lets it finish. Tests about the time
    // before the first analysis load the file themselves and leave this call out.
    void analyse()
    {
        clock->advanceMillis(250);
        code_editor_test::runCodeEditorUntil(*clock, [] { return true; });
    }
    // Sends one key per character, so each may trigger completion or cancel a wait. Use
    // handleTextInput for several characters that arrive as one commit.
    void type(const QString& text)
    {
        for (QChar c : text)
            model->handleKey(EditorKey::typed(QString(c)));
    }
    // The real content of the document. A preview does not show up here, only in emitted.
    QString text() const { return model->document().text(); }
    static CompletionItem item(const QString& label, CompletionKind kind = CompletionKind::elementName)
    {
        return {.label = label, .kind = kind};
    }

    InMemoryEditorFileSystem files;
    std::shared_ptr<const BuilderRegistry> registry = std::make_shared<BuilderRegistry>();
    std::shared_ptr<FakeCompletionProvider> completion = std::make_shared<FakeCompletionProvider>();
    std::shared_ptr<FakeHoverResolver> hover = std::make_shared<FakeHoverResolver>();
    std::vector<QString> emitted;
    // Has to stay the last member. Its initializer runs makeModel(), which takes the address of
    // files and captures this, so the members above must be constructed first; on destruction the
    // model goes before them.
    std::unique_ptr<CodeEditorModel> model = makeModel();
};

// ---- The pure rules

TEST(CompletionRulesTest, TriggerIdleAndPrefixCharacters)
{
    for (const QString& typed : {u"a"_s, u"Z"_s, u"7"_s, u"_"_s, u"*"_s, u"$"_s, u"@"_s, u"#"_s,
                                u"{"_s, u":"_s})
        EXPECT_TRUE(isCompletionTriggerChar(typed)) << typed.toStdString();
    // A trigger is exactly one character from a fixed set. The accented letter shows that being a
    // letter is not enough, and "ab" and the empty string show that the length matters.
    for (const QString& typed : {u"("_s, u"."_s, u" "_s, u"é"_s, u"ab"_s, QString()})
        EXPECT_FALSE(isCompletionTriggerChar(typed)) << typed.toStdString();
    EXPECT_TRUE(isIdleCompletionChar(u" "_s));
    EXPECT_TRUE(isIdleCompletionChar(u"\t"_s));
    EXPECT_FALSE(isIdleCompletionChar(u"  "_s)) << "two blanks at once are no idle trigger";
    // The caret is at column 8, and going back over b and a stops at the brace in column 5, so the
    // prefix starts at 6.
    EXPECT_EQ(completionAnchorAt(u"  x: {ab"_s, 0, 8).prefixStart, 6) << "the brace is no prefix";
    // Unlike the brace, the dollar sign belongs to the prefix, so accepting a proposal replaces it
    // too.
    EXPECT_EQ(completionAnchorAt(u"  $var"_s, 0, 6).prefixStart, 2);
}

TEST(CompletionRulesTest, ANestedProposalGoesOnANewLineTwoDeeper)
{
    const QString line = u"  Column Te"_s;
    // The prefix "Te" starts at column 9, but the edit starts at 8 so that the blank after Column
    // goes as well and no trailing blank is left. The new line gets the indentation of the old
    // one, 2, plus 2.
    EXPECT_EQ(computeCompletionEdit(11, u"Text"_s, line, true, 9),
              (CompletionEdit{.start = 8, .end = 11, .text = u"\n    Text"_s}));
    EXPECT_EQ(computeCompletionEdit(4, u"Text"_s, u"  Te"_s, true, 2),
              (CompletionEdit{.start = 2, .end = 4, .text = u"Text"_s}))
        << "nothing before the prefix: in place";
    EXPECT_EQ(computeCompletionEdit(11, u"Text"_s, line, false, 9),
              (CompletionEdit{.start = 9, .end = 11, .text = u"Text"_s}));
}

// ---- Completion in the editor

TEST_F(LanguageFeaturesTest, EachTypedTriggerCharacterAsksAgain)
{
    completion->items = {item(u"Text"_s), item(u"TextField"_s)};
    show(u"Page\n|"_s);
    type(u"Te"_s);
    ASSERT_EQ(completion->asked.size(), 2u) << "two letters trigger twice";
    // "Page" and its line feed take 5 characters and "Te" takes 2, so the caret is at offset 7.
    EXPECT_EQ(completion->asked[1].second, 7) << "the offset in the text joined with line feeds";
    EXPECT_EQ(completion->asked[1].first, u"Page\nTe"_s) << "the provider reads the current text";
    EXPECT_EQ(completion->analyses[0], completion->analyses[1])
        << "typing reuses the latest analysis instead of analysing the whole text again";
    EXPECT_TRUE(model->autocomplete().visible());
    EXPECT_EQ(model->completionAnchor()->prefixStart, 0);

    // The items stay the same, so the generation number is what shows that the list was really
    // filled again.
    const quint64 list = model->autocomplete().listGeneration();
    model->handleKey(EditorKey::of(EditorKeyCode::space).withControl());
    EXPECT_EQ(completion->asked.size(), 3u) << "Ctrl+Space asks again with the list open";
    EXPECT_NE(model->autocomplete().listGeneration(), list);


    type(u"("_s);
    EXPECT_FALSE(model->autocomplete().visible()) << "a parenthesis closes the list";
}

TEST_F(LanguageFeaturesTest, ASpaceWaitsHalfASecondAndAnotherKeyCancelsTheWait)
{
    completion->items = {item(u"Text"_s)};
    show(u"Page\n  Column|"_s);
    type(u" "_s);
    EXPECT_TRUE(completion->asked.empty());
    // One millisecond short of the limit, so the two steps together fix the wait at exactly 500.
    clock->advanceMillis(499);
    EXPECT_TRUE(completion->asked.empty());
    clock->advanceMillis(1);
    EXPECT_EQ(completion->asked.size(), 1u);
    // Closes the list opened by the first wait, so the next blank starts from the same state as
    // the first one did.
    model->dismissCompletion();

    type(u" "_s);
    clock->advanceMillis(200);
    type(u"."_s);
    // 200 and 600 together are well past the 500 of the first wait, so a timer that was still
    // running would have asked by now.
    clock->advanceMillis(600);
    EXPECT_EQ(completion->asked.size(), 1u) << "a full stop cancels the wait";

    type(u" "_s);
    clock->advanceMillis(200);
    // The commit also has to end the wait begun by the blank before it; otherwise the count would
    // rise to 2.
    model->handleTextInput(u"ab"_s, QString());
    clock->advanceMillis(600);
    EXPECT_EQ(completion->asked.size(), 1u)
        << "a two-character commit neither triggers nor waits";
}

TEST_F(LanguageFeaturesTest, ABraceTriggersWithAnEmptyPrefix)
{
    completion->items = {item(u"width"_s, CompletionKind::paramName)};
    show(u"Page\n  Box|"_s);
    type(u"{"_s);
    ASSERT_TRUE(model->autocomplete().visible());
    // The prefix starts at the caret itself, behind the brace, so an accepted name is added after
    // the brace and does not replace it.
    EXPECT_EQ(model->completionAnchor()->prefixStart, model->completionAnchor()->col);
}

TEST_F(LanguageFeaturesTest, AcceptingANestedElementOpensALineOneLevelDeeper)
{
    completion->items = {{.label = u"Text"_s, .kind = CompletionKind::elementName, .nested = true}};
    show(u"Page\n  Column T|"_s);
    type(u"e"_s);
    ASSERT_TRUE(model->autocomplete().visible());
    model->handleKey(EditorKey::of(EditorKeyCode::enter));
    EXPECT_EQ(text(), u"Page\n  Column\n    Text"_s);
    EXPECT_FALSE(model->autocomplete().visible());
    // Accepting removes the blank and the prefix and adds a line, all in one edit. A single undo
    // therefore brings back the typed "Te" and not some state in between.
    model->document().undo();
    EXPECT_EQ(text(), u"Page\n  Column Te"_s) << "one undo step";
}

TEST_F(LanguageFeaturesTest, AParameterNameChainsIntoPreviewedValues)
{
    completion->answer = [](const QString& source, int) -> std::vector<CompletionItem> {
        // The provider reads the text as it is after the name was accepted, so its second answer
        // shows that the list was asked for anew once "align:" was in the document.
        if (source.endsWith(u"align:"_s))
            return {item(u"center"_s, CompletionKind::paramValue),
                    item(u"end"_s, CompletionKind::paramValue)};
        return {{.label = u"align"_s, .kind = CompletionKind::paramName,
                 .insertText = u"align:"_s}};
    };
    show(u"Box\n  |"_s);
    type(u"al"_s);
    // Tab accepts the selected proposal, as Enter does in the test above. What goes in is the
    // insertText with its colon, not the label.
    model->handleKey(EditorKey::of(EditorKeyCode::tab));
    EXPECT_EQ(text(), u"Box\n  align:"_s);
    ASSERT_TRUE(model->autocomplete().visible()) << "the value list opens at once";
    ASSERT_FALSE(emitted.empty());
    EXPECT_EQ(emitted.back(), u"Box\n  align:center"_s) << "the first value is previewed";
    EXPECT_EQ(text(), u"Box\n  align:"_s) << "the document is not edited by a preview";

    model->handleKey(EditorKey::of(EditorKeyCode::down));
    EXPECT_EQ(emitted.back(), u"Box\n  align:end"_s);
    // The list has two rows and the second is selected, so Down goes to row 0 and the next Up
    // returns to row 1.
    model->handleKey(EditorKey::of(EditorKeyCode::down));
    EXPECT_EQ(model->autocomplete().selectedIndex(), 0) << "Down on the last row wraps";
    model->handleKey(EditorKey::of(EditorKeyCode::up));
    EXPECT_EQ(model->autocomplete().selectedIndex(), 1) << "Up on the first row wraps";

    model->handleKey(EditorKey::of(EditorKeyCode::escape));
    EXPECT_FALSE(model->autocomplete().visible());
    EXPECT_EQ(emitted.back(), u"Box\n  align:"_s) << "Escape sends the real text again";
    // With the override gone, the document is again the single source of the text. Left in place,
    // it would keep showing a value that nobody accepted.
    EXPECT_FALSE(model->previewOverride());
}

TEST_F(LanguageFeaturesTest, JsonNeverCompletes)
{
    completion->items = {item(u"Text"_s)};
    show(u"{|}"_s, u"/p/data.json"_s);
    // The explicit request is refused as well as the typed one, so the rule depends on the file's
    // language and not on the trigger.
    model->handleKey(EditorKey::of(EditorKeyCode::space).withControl());
    type(u"a"_s);
    EXPECT_TRUE(completion->asked.empty());
    EXPECT_FALSE(model->autocomplete().visible());
}

TEST_F(LanguageFeaturesTest, ThePopupStandsUnderTheAnchorLine)
{
    completion->items = {item(u"Text"_s)};
    show(u"Page\n  Column\n    |"_s);
    type(u"T"_s);
    // The popup follows the caret column and not the start of the prefix: column 4, where the
    // prefix starts, would give 34 + 6 + 40 = 80 instead of 90.
    const std::optional<EditorPopupOrigin> at = model->completionPopupOrigin();
    ASSERT_TRUE(at);
    // Gutter 34, separator 6, column 5 of "    T" (four spaces, then T): 5 cells.
    EXPECT_EQ(at->left, 34 + 6 + 50);
    EXPECT_EQ(at->top, 3 * 20) << "the row below line 2";
}

// ---- Hover

TEST_F(LanguageFeaturesTest, HoverShowsBelowTheLineAndNotifiesOnlyOnChange)
{
    show(u"Page\n  Column\n    Text\nRow\n"_s);
    int notices = 0;
    Subscription listening = model->hover().addListener([&notices] { ++notices; });
    model->handleHover(0, 1);
    ASSERT_TRUE(model->hover().info());
    EXPECT_EQ(model->hover().info()->element, u"Page"_s);
    model->handleHover(0, 2);
    model->handleHover(0, 3);
    EXPECT_EQ(notices, 1) << "moves over the same thing change nothing";
    EXPECT_EQ(model->hoverOrigin()->top, 20);
    // Column 0 of this line is a blank, for which the fake resolver has no answer.
    model->handleHover(1, 0);
    EXPECT_FALSE(model->hover().info()) << "a place without information hides it";
    model->handleHover(1, 3);
    EXPECT_EQ(model->hover().info()->element, u"Column"_s);
    model->handleKey(EditorKey::of(EditorKeyCode::escape));
    EXPECT_FALSE(model->hover().info()) << "Escape dismisses";

    // Folded lines above the hovered one: still right under it.
    model->toggleFold(1);
    model->handleHover(3, 1);
    EXPECT_EQ(model->hoverOrigin()->top, 3 * 20) << "the third visible row, and one below";
    model->toggleFold(1);
    model->handleHover(2, 5);
    model->toggleFold(1);
    EXPECT_EQ(model->hoverOrigin()->top, -100) << "a hidden line puts the tooltip out of sight";
}

// The find and go-to-line bars move the text when they open or close: a card shown over it
// would point at another line.
TEST_F(LanguageFeaturesTest, TheFindAndGoToLineBarsDismissTheHoverCard)
{
    show(u"Page\n  Column\n    Text\nRow\n"_s);
    // The order matters: each close follows its own open, so it acts on a bar that is really
    // there.
    const std::function<void()> bars[] = {[this] { model->openSearch(); },
                                           [this] { model->closeSearch(); },
                                           [this] { model->openGoToLine(); },
                                           [this] { model->closeGoToLine(); }};
    for (const std::function<void()>& bar : bars) {
        // The step before dismissed the card, so it is opened again for each bar. The assertion
        // after it keeps a card that never opened from passing as dismissed.
        model->handleHover(0, 1);
        ASSERT_TRUE(model->hover().info());
        bar();
        EXPECT_FALSE(model->hover().info());
    }
}

TEST_F(LanguageFeaturesTest, NoHoverBeforeTheFirstAnalysisOrInJson)
{
    files.putFile(u"/p/fresh.quorl"_s, u"Page\n"_s);
    // Loads without advancing the clock, so the file is open but not analysed yet.
    finishTask(*clock, model->loadFile(u"/p/fresh.quorl"_s));
    model->handleHover(0, 1);
    EXPECT_FALSE(model->hover().info());
    EXPECT_EQ(hover->asked, 0) << "nothing is resolved before an analysis";

    show(u"{\"a\": 1}"_s, u"/p/data.json"_s);
    model->handleHover(0, 1);
    EXPECT_FALSE(model->hover().info());
}

// ---- Inline values

TEST_F(LanguageFeaturesTest, AColourValueMovesRightBehindItsIndicatorAndOpensOnAPress)
{
    show(u"Box\n  color: #FF0000\n"_s);
    ASSERT_EQ(model->affordancesForLine(1).size(), 1u);
    // The value starts at column 9: two blanks and the seven characters of "color: ".
    EXPECT_EQ(model->affordanceGapCols(1), std::vector<int>{9});
    // Two leading spaces and "color: " (7): 90, then the gap of 15.
    EXPECT_EQ(model->xFromCol(1, 9), 90 + 15);
    // xFromCol measures from the edge of the text, while pointer positions also include the gutter
    // and the separator: 34 + 6 + 105 = 145. The indicator takes the 15 to the left of that, from
    // 130.
    const double valueX = 34 + 6 + 105;
    EXPECT_TRUE(model->affordanceAt(1, valueX - 15)) << "the indicator belongs to the value";
    EXPECT_FALSE(model->affordanceAt(1, valueX - 16)) << "16 left of the value does not";

    // y = 25 is in the second row, which runs from 20 to 40, and x is 5 into the first character
    // of the value.
    model->pointerDown(valueX + 5, 25, /*control=*/true, false, Duration::fromMilliseconds(1000));
    model->pointerUp();
    EXPECT_FALSE(model->openAffordance()) << "Control makes it an ordinary press";

    // Read after the Control press, since that one is an ordinary press and may move the caret.
    // Only the plain press that follows is held to leaving it alone.
    const DocPosition before = model->document().cursor();
    model->pointerDown(valueX + 5, 25, false, false, Duration::fromMilliseconds(5000));
    model->pointerUp();
    ASSERT_TRUE(model->openAffordance());
    EXPECT_EQ(model->document().cursor(), before) << "the press does not move the caret";
    EXPECT_EQ(model->affordanceEditorOrigin()->top, 40);
}

TEST_F(LanguageFeaturesTest, PreviewKeepsTheDocumentCleanAndApplyIsOneUndoStep)
{
    show(u"Box\n  color: #FF0000\n"_s);
    model->openAffordanceEditor(model->affordancesForLine(1).front());
    model->previewAffordance(u"#00FF00"_s);
    // The preview reaches listeners as a whole text with the value replaced, while the document
    // keeps #FF0000 and so is not dirty.
    EXPECT_EQ(emitted.back(), u"Box\n  color: #00FF00\n"_s);
    EXPECT_FALSE(model->document().isDirty());
    model->handleKey(EditorKey::of(EditorKeyCode::escape));
    EXPECT_FALSE(model->openAffordance());
    EXPECT_EQ(emitted.back(), u"Box\n  color: #FF0000\n"_s) << "Escape restores the preview";

    // Escape closed the editor, so it has to be opened again before a value can be applied.
    model->openAffordanceEditor(model->affordancesForLine(1).front());
    model->applyAffordance(u"#0000FF"_s);
    EXPECT_EQ(text(), u"Box\n  color: #0000FF\n"_s);
    model->document().undo();
    EXPECT_EQ(text(), u"Box\n  color: #FF0000\n"_s);

    // Counted after the undo, so the comparison covers the last apply alone.
    const int steps = model->document().history().undoCount();
    model->openAffordanceEditor(model->affordancesForLine(1).front());
    model->applyAffordance(u"#FF0000"_s);
    EXPECT_EQ(model->document().history().undoCount(), steps + 1)
        << "the value already there still makes an edit";
}

TEST_F(LanguageFeaturesTest, AStaleValueIsFoundAgainBeforeItIsReplaced)
{
    show(u"Box\n  color: #FF0000\n"_s);
    // A copy, so its range stays at columns 9 to 16 while the text changes underneath.
    const ValueAffordance found = model->affordancesForLine(1).front();
    model->openAffordanceEditor(found);
    // Typing before the next analysis moves the value two columns right.
    model->document().setCursor({1, 2});
    model->document().insertAtCursor(u"b_"_s);
    // Replacing the old range would cut ": #FF00" out of the changed line and leave "
    // b_color#00FF0000". The value now starts at column 11 and has to be located there first.
    model->applyAffordance(u"#00FF00"_s);
    EXPECT_EQ(text(), u"Box\n  b_color: #00FF00\n"_s) << "the value, not the text at its old range";
}

TEST_F(LanguageFeaturesTest, OpeningAValueClosesCompletionAndHover)
{
    completion->items = {item(u"Text"_s)};
    show(u"Box\n  color: #FF0000\n|"_s);
    type(u"T"_s);
    model->handleHover(0, 1);
    // Both have to be open at this point, or the two checks at the end would pass without proving
    // anything.
    ASSERT_TRUE(model->autocomplete().visible());
    ASSERT_TRUE(model->hover().info());
    model->openAffordanceEditor(model->affordancesForLine(1).front());
    EXPECT_FALSE(model->autocomplete().visible());
    EXPECT_FALSE(model->hover().info());
}

TEST_F(LanguageFeaturesTest, ANumberHasNoIndicatorAndIsHitOnItsTextOnly)
{
    show(u"Box\n  width: 37\n"_s);
    const std::vector<ValueAffordance> values = model->affordancesForLine(1);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].kind, u"int"_s);
    // The value is found and can be opened, but nothing is drawn before it, so the text does not
    // shift and valueX below contains no 15.
    EXPECT_TRUE(model->affordanceGapCols(1).empty()) << "no gap without an indicator";
    // "  width: " is 9 columns: x 90 from the text's edge.
    const double valueX = 34 + 6 + 90;
    EXPECT_TRUE(model->affordanceAt(1, valueX));
    // "37" is two cells wide, from 130 to 150, and 150 itself still counts. On the left even one
    // unit outside misses, because there is no indicator to widen the area.
    EXPECT_TRUE(model->affordanceAt(1, valueX + 20)) << "the value's end is inclusive";
    EXPECT_FALSE(model->affordanceAt(1, valueX - 1));
    model->openAffordanceEditor(values[0]);
    model->applyAffordance(u"40"_s);
    EXPECT_EQ(text(), u"Box\n  width: 40\n"_s);
}

TEST_F(LanguageFeaturesTest, NoIndicatorBeforeTheFirstAnalysis)
{
    files.putFile(u"/p/fresh.quorl"_s, u"Box\n  color: #FF0000\n"_s);
    finishTask(*clock, model->loadFile(u"/p/fresh.quorl"_s));
    // The text holds a colour, but inline values come from an analysis and none has run yet.
    EXPECT_TRUE(model->affordancesForLine(1).empty());
    EXPECT_TRUE(model->affordanceGapCols(1).empty());
}

// ---- The value editors' rules

TEST(ValueEditorRulesTest, NumberRangesSnapAndFormat)
{
    const NumberAffordance whole(u"int"_s, true, 1);
    const NumberAffordance decimal(u"double"_s, false, 0.05);
    // The range goes from zero to twice the start value, on the side of its sign: 37 gives 0 to 74
    // and -4 gives -8 to 0. Unreadable text still gets a usable range of 0 to 10, and the decimal
    // 0.2 gets 0 to 1 instead of 0 to 0.4.
    EXPECT_EQ(whole.bounds(whole.startValue(u"37"_s)), std::make_pair(0.0, 74.0));
    EXPECT_EQ(whole.bounds(whole.startValue(u"-4"_s)), std::make_pair(-8.0, 0.0));
    EXPECT_EQ(whole.bounds(whole.startValue(u"x"_s)), std::make_pair(0.0, 10.0));
    EXPECT_EQ(decimal.bounds(decimal.startValue(u"0.2"_s)), std::make_pair(0.0, 1.0));
    // The value ends up on a multiple of the step: 1.234 / 0.05 is 24.68, rounded to 25 steps,
    // which is 1.25.
    EXPECT_EQ(decimal.format(decimal.startValue(u"1.234"_s)), u"1.25"_s);
    EXPECT_EQ(decimal.format(decimal.snap(0.26)), u"0.25"_s);
    // 6.2 steps round to 6, which is 0.30, and the trailing zero is dropped. A whole number such
    // as 2 still keeps one decimal place, as the next check shows.
    EXPECT_EQ(decimal.format(decimal.snap(0.31)), u"0.3"_s);
    EXPECT_EQ(decimal.format(2), u"2.0"_s);
    EXPECT_EQ(whole.format(-4), u"-4"_s);
}

TEST(ValueEditorRulesTest, DurationsReadWholeNumbersOnly)
{
    struct Case {
        QString text;
        DurationValue value;
    };
    // Without a unit the number counts as milliseconds, and blanks around the text are ignored.
    // "1.5s" keeps its unit but gets the amount 0, because the amount has to be a whole number.
    // "300ms" also ends in s, yet is read as milliseconds.
    const Case cases[] = {
        {u"300ms"_s, {300, u"ms"_s}}, {u"2s"_s, {2, u"s"_s}},  {u"300"_s, {300, u"ms"_s}},
        {u"1.5s"_s, {0, u"s"_s}},     {u" 40ms "_s, {40, u"ms"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineDurationAffordance::parse(c.text), c.value) << c.text.toStdString();
    // The unit is kept as given: 300 seconds are not turned into minutes.
    EXPECT_EQ(InlineDurationAffordance::format({300, u"s"_s}), u"300s"_s);
}

TEST(ValueEditorRulesTest, TheStandardRegistryHasTheFiveKinds)
{
    const InlineAffordanceRegistry& registry = InlineAffordanceRegistry::standard();
    // A kind that is added to just one of the two lists makes this fail.
    EXPECT_EQ(registry.kinds(), defaultInlineAffordanceKinds())
        << "the editor model and the view agree on the kinds";
}

} // namespace
} // namespace quorl
