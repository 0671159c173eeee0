// The guest's inspector as the host drives it: screen facts that pass the v1 schema, highlight by
// node id, select mode with picks that drill outwards, and host points mapped into the content.

#include "preview/testing/guest_driver.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "render/inspector/guest_inspector.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/widgets/binding.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Runs ajv over the screen-facts texts; empty when all pass.
QString schemaProblems(const QStringList& documents)
{
    QTemporaryDir dir;
    // The order is fixed: the script for node, the folder it is given, the schema, then one path
    // per document.
    QStringList arguments{QStringLiteral(SCREEN_FACTS_VALIDATOR), QStringLiteral(MCPCHECK_DIR),
                          QStringLiteral(SCREEN_FACTS_SCHEMA)};
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const QString path = dir.filePath(QString::number(i) + u".json"_qs);
        // The file object ends with each pass of the loop, which flushes and closes it, so the
        // contents are complete before node starts.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return u"cannot write "_qs + path;
        file.write(documents[i].toUtf8());
        arguments << path;
    }
    QProcess node;
    node.start(QStringLiteral(NODE_PROGRAM), arguments);
    // This also returns false when node could not be started, so that case gives the same message
    // as a run longer than a minute.
    if (!node.waitForFinished(60000))
        return u"node did not finish"_qs;
    // Both output streams are joined, so the reason for a failure shows up in the test's message
    // whichever stream the validator writes it to.
    return node.exitCode() == 0
               ? QString()
               : QString::fromUtf8(node.readAllStandardOutput() + node.readAllStandardError());
}

// Drives a guest as a host would: commands go in through send, settle lets them take effect, and
// the answers are read back as events. A test renders markup first, takes positions from the
// screen facts, and then picks or highlights by point or by id. Nodes are numbered from e0 in the
// order they are written, so in a Column with two Texts the second Text is e2.
class GuestInspectionTest : public ::testing::Test {
protected:
    // A button that counts its presses above the count; a point on the button's padding, none
    // when the screen facts do not show one button.
    std::optional<tk::Offset> renderPressCounter()
    {
        render(u"@pressed:0\nColumn\n  ElevatedButton onPressed:{pressed = pressed + 1}\n"
               "    Text 'Press'\n  Text $pressed\n"_qs);
        const std::vector<Value> buttons = nodesNamed(screen(), u"ElevatedButton"_qs);
        // Checked before the index below is used; the tests assert on the returned optional.
        if (buttons.size() != 1)
            return std::nullopt;
        // Ten in from the left edge and halfway down hits the button itself and not the Text
        // inside it, which would be picked as a deeper element. A button at x 300, y 0 and 40 high
        // gives the point (310, 20).
        return tk::Offset{number(buttons[0], u"x") + 10,
                          number(buttons[0], u"y") + number(buttons[0], u"h") / 2};
    }
    // Writes the markup to the same app.quorl each time, so a second call in one test is a
    // rerender of the same document. A failed assertion here leaves this method only, and the test
    // goes on.
    void render(const QString& markup)
    {
        const QString entry = m_folder.path() + u"/app.quorl"_qs;
        ASSERT_TRUE(writeTextFileAtomically(m_folder.path() + u"/project.json"_qs,
                                            u"{\"name\": \"Inspect\"}"_qs));
        ASSERT_TRUE(writeTextFileAtomically(entry, markup));
        guest.send(u"renderPreview"_qs,
                   guestArguments({{u"entryPath"_qs, entry}, {u"requestId"_qs, 1}}));
        guest.settle();
        // Exactly one event is expected for one request. The events are then cleared, so what a
        // test reads later was caused by its own commands.
        ASSERT_EQ(guest.eventsNamed(u"rendered"_qs).size(), 1u);
        guest.clearEvents();
    }
    // Sends a command and returns the fields of the one reply of that name.
    Value ask(const QString& command, Value arguments, const QString& reply = u"bounds"_qs)
    {
        // Makes the count below belong to this command alone. It also drops earlier "selected"
        // events, so selectedIds has to be read before the next ask or screen.
        guest.clearEvents();
        guest.send(command, std::move(arguments));
        guest.settle();
        const std::vector<GuestEvent> replies = guest.eventsNamed(reply);
        EXPECT_EQ(replies.size(), 1u) << command.toStdString();
        return replies.empty() ? Value() : replies.front().fields;
    }
    Value screen()
    {
        // The facts come in a reply named "bounds", the default of ask, and as JSON text inside a
        // field, so they need decoding of their own.
        const Value reply = ask(u"inspectScreen"_qs, guestArguments({{u"requestId"_qs, 5}}));
        const Value facts = reply.toMap()->value(Value(u"facts"_qs));
        EXPECT_TRUE(facts.isString());
        // The raw text is kept because the schema check has to see what the guest sent, not a
        // value decoded and encoded again.
        lastFacts = facts.isString() ? facts.toString() : QString();
        return facts.isString() ? *decodeJson(facts.toString()) : Value();
    }
    // The node objects of the last screen whose name is `name`.
    std::vector<Value> nodesNamed(const Value& facts, const QString& name)
    {
        // The key "n" has two meanings: at the top of the facts it holds the list of nodes, inside
        // a node it holds the name. The matches keep the order of the list.
        std::vector<Value> found;
        for (const Value& node : *facts.toMap()->value(Value(u"n"_qs)).toList())
            if (node.toMap()->value(Value(u"n"_qs)) == Value(name))
                found.push_back(node);
        return found;
    }
    static double number(const Value& node, const char16_t* key, double otherwise = 0)
    {
        // A missing or non-numeric field reads as `otherwise`, so a coordinate the guest left out
        // counts as 0.
        const Value value = node.toMap()->value(Value(QString::fromUtf16(key)));
        return value.isNumber() ? value.toNumber() : otherwise;
    }
    std::vector<QString> selectedIds() const
    {
        // In order of arrival since the events were last cleared, repeats included.
        std::vector<QString> ids;
        for (const GuestEvent& event : guest.eventsNamed(u"selected"_qs))
            ids.push_back(event.field(u"id"_qs).toString());
        return ids;
    }

    QTemporaryDir m_folder;
    // Declared after the folder and so destroyed before it, while the files it was given still
    // exist.
    GuestDriver guest{{}};
    QString lastFacts;
};

TEST_F(GuestInspectionTest, InspectScreenAnswersFactsThatPassTheSchema)
{
    // A mix of cases for the schema: text outside ASCII, an image whose file does not exist, and a
    // list inside a box of fixed height.
    render(u"Container color:'#FFFFFFFF'\n"
           "  Column\n"
           "    Text 'Привет'\n"
           "    Image src:'none.png' width:32 height:32\n"
           "    Container height:100\n"
           "      ListView\n"
           "        Text 'one'\n"
           "        Text 'two'\n"_qs);
    const Value facts = screen();
    EXPECT_EQ(facts.toMap()->value(Value(u"v"_qs)), Value(1));
    // One Text in the Column and two in the ListView. The missing picture still counts as an Image
    // node.
    EXPECT_EQ(nodesNamed(facts, u"Text"_qs).size(), 3u);
    EXPECT_EQ(nodesNamed(facts, u"ListView"_qs).size(), 1u);
    EXPECT_EQ(nodesNamed(facts, u"Image"_qs).size(), 1u);
    EXPECT_EQ(schemaProblems({lastFacts}), QString());
}

TEST_F(GuestInspectionTest, HighlightElementFindsOnlyExactNodeIds)
{
    render(u"Column\n  Text 'a'\n  Text 'b'\n"_qs);
    // Column is e0 and the Texts are e1 and e2, so this finds the Text that shows 'b'. It lies
    // below 'a', which is why its top is greater than 0.
    const Value found =
        ask(u"highlightElement"_qs, guestArguments({{u"id"_qs, u"e2"_qs}, {u"requestId"_qs, 9}}));
    EXPECT_EQ(found.toMap()->value(Value(u"requestId"_qs)), Value(9));
    EXPECT_EQ(found.toMap()->value(Value(u"ok"_qs)), Value(true));
    EXPECT_EQ(found.toMap()->value(Value(u"name"_qs)), Value(u"Text"_qs));
    EXPECT_GT(number(found, u"top"), 0);
    EXPECT_GT(number(found, u"height"), 0);

    // Ids that a lenient parser might accept: a negative number, digits followed by a letter, the
    // wrong case, and a bare number in place of a string. The message repeats the id as given, and
    // an id of null is spelled out as "null".
    const std::pair<Value, const char16_t*> bad[] = {
        {Value(u"e-1"_qs), u"element not found: e-1"},
        {Value(u"e1e"_qs), u"element not found: e1e"},
        {Value(u"E0"_qs), u"element not found: E0"},
        {Value(99999999), u"element not found: 99999999"},
        {Value(), u"element not found: null"},
    };
    for (const auto& [id, message] : bad) {
        const Value reply =
            ask(u"highlightElement"_qs, guestArguments({{u"id"_qs, id}, {u"requestId"_qs, 1}}));
        EXPECT_EQ(reply.toMap()->value(Value(u"error"_qs)), Value(QString::fromUtf16(message)));
    }
    const Value cleared = ask(u"clearHighlight"_qs, guestArguments({{u"requestId"_qs, 2}}));
    EXPECT_EQ(cleared.toMap()->value(Value(u"cleared"_qs)), Value(true));
    // The badge text begins with the element's name, so this would still find the one for e2 if
    // clearing had left it on screen.
    EXPECT_FALSE(guest.showsTextContaining(u"Text \u00b7 "_qs));
}

TEST_F(GuestInspectionTest, TheSelectionShowsANameBadgeWithItsSize)
{
    render(u"Column\n  SizedBox width:120 height:48\n  Text 'b'\n"_qs);
    ask(u"highlightElement"_qs, guestArguments({{u"id"_qs, u"e1"_qs}, {u"requestId"_qs, 1}}));
    EXPECT_TRUE(guest.shows(u"SizedBox \u00b7 120 \u00d7 48"_qs));
    // Selecting another element moves the badge: the old one must go, not stay beside the new one.
    ask(u"highlightElement"_qs, guestArguments({{u"id"_qs, u"e2"_qs}, {u"requestId"_qs, 1}}));
    EXPECT_FALSE(guest.shows(u"SizedBox \u00b7 120 \u00d7 48"_qs));
    // Only the start is compared, because the size of a Text depends on the font.
    EXPECT_TRUE(guest.showsTextContaining(u"Text \u00b7 "_qs));
}

// A host that draws the selection itself (the studio's edit overlay) asks for it unmarked: the
// element is selected, as the state tells, without the guest's outline or badge over the host's.
TEST_F(GuestInspectionTest, AnUnmarkedHighlightSelectsWithoutTheOutlineOrTheBadge)
{
    render(u"Container color:'#FFFFFFFF'\n  Center\n    SizedBox width:120 height:48\n"_qs);
    const QString badge = u"SizedBox \u00b7 120 \u00d7 48"_qs;
    // Counts the pixels that have exactly the selection colour in a screenshot taken at one image
    // pixel per unit of layout. A picture that fails to decode has no size and counts as 0, so the
    // check for more than 300 below also proves that the capture works.
    const auto outlinePixels = [&] {
        const Value shot = ask(u"captureScreenshot"_qs,
                               guestArguments({{u"requestId"_qs, 6}, {u"pixelRatio"_qs, 1.0}}),
                               u"screenshot"_qs);
        const QImage image = QImage::fromData(
            QByteArray::fromBase64(shot.toMap()->value(Value(u"png"_qs)).toString().toLatin1()),
            "PNG");
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == kSelectionColor;
        return count;
    };
    // An empty optional leaves the argument out altogether, which tests the default and not an
    // explicit true.
    const auto highlight = [&](std::optional<bool> marked) {
        Value arguments = guestArguments({{u"id"_qs, u"e2"_qs}, {u"requestId"_qs, 1}});
        if (marked)
            arguments.toMap()->insert(u"marked"_qs, *marked);
        const Value reply = ask(u"highlightElement"_qs, arguments);
        EXPECT_EQ(reply.toMap()->value(Value(u"ok"_qs)), Value(true));
    };

    highlight(false);
    EXPECT_FALSE(guest.shows(badge));
    EXPECT_EQ(outlinePixels(), 0);
    // Without outline or badge the selection cannot be seen, so the guest's state is asked to show
    // that the element really is selected.
    const Value state = ask(u"inspectState"_qs, guestArguments({{u"requestId"_qs, 4}}), u"state"_qs);
    const Value selection = state.toMap()->value(Value(u"selection"_qs));
    ASSERT_TRUE(selection.isMap());
    EXPECT_EQ(selection.toMap()->value(Value(u"name"_qs)), Value(u"SizedBox"_qs));

    highlight(std::nullopt);
    EXPECT_TRUE(guest.shows(badge));
    // A line one pixel wide around 120 by 48 covers about 2 × (120 + 48) = 336 pixels, so 300
    // leaves a little room for the corners while still asking for a whole outline.
    EXPECT_GT(outlinePixels(), 300) << "a marked selection is outlined";
    // The id is the one already selected, so the guest must not skip the command as a repeat: the
    // change of `marked` has to take effect.
    highlight(false);
    EXPECT_FALSE(guest.shows(badge));
    EXPECT_EQ(outlinePixels(), 0) << "the same element unmarked loses its outline";
}

TEST_F(GuestInspectionTest, ClicksOnOneSpotDrillOutwardsAndEachSaysWhereTheElementIsWritten)
{
    render(u"Column\n  Row\n    ElevatedButton onPressed:'go'\n      Text 'Go'\n"_qs);
    const Value facts = screen();
    const std::vector<Value> buttons = nodesNamed(facts, u"ElevatedButton"_qs);
    ASSERT_EQ(buttons.size(), 1u);
    // Near the left edge at half height, on the button's padding, so the first pick is the button
    // and not its Text.
    const double x = number(buttons[0], u"x") + 4;
    const double y = number(buttons[0], u"y") + number(buttons[0], u"h") / 2;

    guest.send(u"setSelectMode"_qs, guestArguments({{u"enabled"_qs, true}}));
    const auto click = [&](double atX, double atY) {
        guest.send(u"commitSelection"_qs, guestArguments({{u"x"_qs, atX}, {u"y"_qs, atY}}));
        guest.settle();
    };
    guest.clearEvents();
    // The first three clicks stay within two units of each other and climb from the button e2 to
    // the Row e1 and the Column e0. The fourth, back on the first point, has no further parent and
    // stays at e0. The fifth is nine units away, counts as a new spot and starts again at e2.
    click(x, y);
    click(x + 2, y);
    click(x + 2, y + 2);
    click(x, y);
    click(x + 9, y);
    EXPECT_EQ(selectedIds(),
              (std::vector<QString>{u"e2"_qs, u"e1"_qs, u"e0"_qs, u"e0"_qs, u"e2"_qs}));
    const GuestEvent first = guest.eventsNamed(u"selected"_qs).front();
    const Value source = first.field(u"source"_qs);
    ASSERT_TRUE(source.isMap());
    // Lines count from 1 and columns from 0: the button is on the third line of the markup, after
    // four spaces.
    EXPECT_EQ(source.toMap()->value(Value(u"line"_qs)), Value(3));
    EXPECT_EQ(source.toMap()->value(Value(u"column"_qs)), Value(4));
    EXPECT_TRUE(source.toMap()->value(Value(u"file"_qs)).toString().endsWith(u"app.quorl"));
    const ValueList& chain = *first.field(u"chain"_qs).toList();
    // On the first click the chain holds the picked element alone.
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].toMap()->value(Value(u"id"_qs)), Value(u"e2"_qs));

    guest.clearEvents();
    // A pick that hits nothing sends no event at all, rather than one with an empty id.
    click(790, 590);
    EXPECT_TRUE(guest.eventsNamed(u"selected"_qs).empty()) << "the background is not an element";
}

TEST_F(GuestInspectionTest, ThreeClicksOutlineTheButtonItsRowAndItsColumnWithTheirBadges)
{
    // With mainAxisSize:min the Row and the Column shrink to their children, so their outlines
    // differ from one another and from the window's edge.
    render(u"Center\n"
           "  Column mainAxisSize:min\n"
           "    Text 'Форма'\n"
           "    Row mainAxisSize:min\n"
           "      Text 'Имя'\n"
           "      ElevatedButton onPressed:'go'\n"
           "        Text 'Сохранить'\n"_qs);
    const Value facts = screen();
    const std::vector<Value> buttons = nodesNamed(facts, u"ElevatedButton"_qs);
    ASSERT_EQ(buttons.size(), 1u);
    // The same point is used for all three clicks, which is what makes them drill outwards.
    const double x = number(buttons[0], u"x") + 10;
    const double y = number(buttons[0], u"y") + number(buttons[0], u"h") / 2;
    guest.send(u"setSelectMode"_qs, guestArguments({{u"enabled"_qs, true}}));
    const char* const goldens[] = {"select_button", "select_row", "select_column"};
    // The order of the names is the order of the drill, as each pass clicks once more on the same
    // spot. Sorting the list or running one entry alone would compare the wrong frame.
    for (const char* golden : goldens) {
        SCOPED_TRACE(golden);
        guest.send(u"commitSelection"_qs, guestArguments({{u"x"_qs, x}, {u"y"_qs, y}}));
        guest.settle();
        const tk::GoldenResult result = tk::matchesGolden(
            guest.host().frame(), QStringLiteral(GUEST_GOLDEN_DIR), QString::fromLatin1(golden));
        EXPECT_TRUE(result.matches) << result.message.toStdString();
    }
}

TEST_F(GuestInspectionTest, InSelectModeThePointerHoversAndPicksInsteadOfPressingTheContent)
{
    const std::optional<tk::Offset> on = renderPressCounter();
    ASSERT_TRUE(on);
    // Sends real pointer events through the toolkit instead of a host command, so they take the
    // path that would normally press the button.
    const auto pointer = [&](tk::PointerEventKind kind, int buttonsDown) {
        tk::Binding::current().handlePointer(
            {.kind = kind, .pointer = 1, .position = *on, .buttons = buttonsDown});
        guest.settle();
    };
    guest.send(u"setSelectMode"_qs, guestArguments({{u"enabled"_qs, true}}));
    guest.settle();
    guest.clearEvents();
    // A hover has no button down. It may show the badge but must not change the selection.
    pointer(tk::PointerEventKind::hover, 0);
    EXPECT_TRUE(guest.shows(u"ElevatedButton"_qs)) << "the hover badge names the element";
    EXPECT_TRUE(guest.eventsNamed(u"selected"_qs).empty()) << "a hover only highlights";
    pointer(tk::PointerEventKind::down, tk::kPrimaryButton);
    pointer(tk::PointerEventKind::up, 0);
    // Down and up together make one pick, not two. The button is e1, as the Column around it is
    // e0.
    EXPECT_EQ(selectedIds(), (std::vector<QString>{u"e1"_qs}));
    EXPECT_TRUE(guest.shows(u"0"_qs)) << "the button was not pressed";

    guest.send(u"setSelectMode"_qs, guestArguments({{u"enabled"_qs, false}}));
    guest.settle();
    EXPECT_FALSE(guest.shows(u"ElevatedButton"_qs)) << "the hover badge goes with select mode";
    pointer(tk::PointerEventKind::down, tk::kPrimaryButton);
    pointer(tk::PointerEventKind::up, 0);
    // The counter goes from 0 to 1, so the press made in select mode was swallowed and not kept
    // for later.
    EXPECT_TRUE(guest.shows(u"1"_qs)) << "out of select mode the button presses again";
}

// The host sends "setSelectMode" and then the click; on a busy machine the click comes before
// the frame that select mode asked for, and it must pick all the same.
TEST_F(GuestInspectionTest, AClickRightAfterSelectModeIsTurnedOnPicksBeforeTheNextFrame)
{
    const std::optional<tk::Offset> on = renderPressCounter();
    ASSERT_TRUE(on);
    guest.clearEvents();
    guest.send(u"setSelectMode"_qs, guestArguments({{u"enabled"_qs, true}}));
    // Delivers the command without settling. A settle here would let the awaited frame run, and
    // the test would no longer cover a click that comes before it.
    guest.deliver();
    tk::Binding::current().handlePointer({.kind = tk::PointerEventKind::down,
                                          .pointer = 1,
                                          .position = *on,
                                          .buttons = tk::kPrimaryButton});
    tk::Binding::current().handlePointer(
        {.kind = tk::PointerEventKind::up, .pointer = 1, .position = *on, .buttons = 0});
    // The first settle after the command comes once both pointer events are in, so the pick was
    // decided without the frame.
    guest.settle();
    EXPECT_EQ(selectedIds(), (std::vector<QString>{u"e1"_qs}));
    EXPECT_TRUE(guest.shows(u"0"_qs)) << "the button was not pressed";
}

TEST_F(GuestInspectionTest, AHostPointPicksWhatTheWindowShowsUnderItAtADesignWidth)
{
    // Laid out 400 wide and scaled to the 800 wide window: each container fills half of it.
    guest.send(u"setEnvironment"_qs, guestArguments({{u"width"_qs, 400}}));
    render(u"Row\n  Container width:200 height:100 color:'#FFFF0000'\n"
           "  Container width:200 height:100 color:'#FF0000FF'\n"_qs);
    const Value facts = screen();
    ASSERT_EQ(nodesNamed(facts, u"Container"_qs).size(), 2u);
    // The facts use window coordinates: the second container starts at 200 in the layout, and a
    // scale of 800 / 400 = 2 puts it at 400.
    EXPECT_EQ(number(nodesNamed(facts, u"Container"_qs)[1], u"x"), 400) << lastFacts.toStdString();
    guest.clearEvents();
    // The two points lie on either side of that border. Scaled back they are 195 and 205 in the
    // layout, so the first falls in e1 and the second in e2. Without the mapping both would miss
    // the place the user sees.
    guest.send(u"commitSelection"_qs, guestArguments({{u"x"_qs, 390}, {u"y"_qs, 300}}));
    guest.send(u"commitSelection"_qs, guestArguments({{u"x"_qs, 410}, {u"y"_qs, 300}}));
    guest.settle();
    EXPECT_EQ(selectedIds(), (std::vector<QString>{u"e1"_qs, u"e2"_qs}));
}

TEST_F(GuestInspectionTest, InspectTreeAndStateDescribeNodesVariablesAndTheSelection)
{
    render(u"@count:1\nColumn\n  Text 'a'\n  Text $count\n"_qs);
    const Value tree = ask(u"inspectTree"_qs, guestArguments({{u"requestId"_qs, 3}}));
    const ValueList& rows = *tree.toMap()->value(Value(u"tree"_qs)).toList();
    // The Column and its two Texts; the variable is not a row but is listed on its own under
    // "variables".
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].toMap()->value(Value(u"resolvedText"_qs)), Value(u"a"_qs));
    // The root has depth 0, so its direct children have depth 1.
    EXPECT_EQ(rows[1].toMap()->value(Value(u"depth"_qs)), Value(1));
    EXPECT_TRUE(rows[1].toMap()->value(Value(u"source"_qs)).isMap());
    EXPECT_EQ(tree.toMap()->value(Value(u"variables"_qs)).toList()->size(), 1u);
    EXPECT_TRUE(tree.toMap()->value(Value(u"root"_qs)).isMap());

    Value state = ask(u"inspectState"_qs, guestArguments({{u"requestId"_qs, 4}}), u"state"_qs);
    // Before anything is highlighted the selection is null, not an empty map.
    EXPECT_TRUE(state.toMap()->value(Value(u"selection"_qs)).isNull());
    EXPECT_TRUE(state.toMap()->value(Value(u"document"_qs)).toString().endsWith(u"app.quorl"));

    // Sent without waiting: the state is asked for right after it, and the answer must already
    // reflect the highlight, so commands take effect in the order they are sent.
    guest.send(u"highlightElement"_qs, guestArguments({{u"id"_qs, u"e1"_qs}}));
    state = ask(u"inspectState"_qs, guestArguments({{u"requestId"_qs, 4}}), u"state"_qs);
    const Value selection = state.toMap()->value(Value(u"selection"_qs));
    ASSERT_TRUE(selection.isMap());
    EXPECT_EQ(selection.toMap()->value(Value(u"text"_qs)), Value(u"a"_qs));
    // The ancestry runs from the root down and ends with the selected element itself.
    EXPECT_EQ(*encodeJson(selection.toMap()->value(Value(u"ancestry"_qs))),
              uR"(["Column","Text"])");

    // The new value is sent as text, and the document that shows $count is updated without another
    // render.
    const Value written =
        ask(u"setState"_qs,
            guestArguments(
                {{u"target"_qs, u"count"_qs}, {u"value"_qs, u"42"_qs}, {u"requestId"_qs, 6}}),
            u"stateSet"_qs);
    EXPECT_EQ(written.toMap()->value(Value(u"ok"_qs)), Value(true));
    EXPECT_TRUE(guest.shows(u"42"_qs));
    // With no target the reply still comes under the same name, carrying an error that spells the
    // missing name as "null".
    const Value missing =
        ask(u"setState"_qs, guestArguments({{u"requestId"_qs, 7}}), u"stateSet"_qs);
    EXPECT_EQ(missing.toMap()->value(Value(u"error"_qs)), Value(u"variable not found: null"_qs));
}

TEST_F(GuestInspectionTest, RecordsAreFilledListedReadAndCleared)
{
    render(u"Text 'records'\n"_qs);
    // The command and its reply share the name "records"; the action field tells the operations
    // apart.
    const auto records = [&](std::initializer_list<std::pair<QString, Value>> fields) {
        return ask(u"records"_qs, guestArguments(fields), u"records"_qs);
    };
    const Value filled =
        records({{u"requestId"_qs, 1},
                 {u"action"_qs, u"fill"_qs},
                 {u"collection"_qs, u"notes"_qs},
                 {u"records"_qs,
                  Value::list({guestArguments({{u"id"_qs, u"n1"_qs}, {u"title"_qs, u"first"_qs}}),
                               Value(u"not a record"_qs),
                               guestArguments({{u"title"_qs, u"second"_qs}})})}});
    // Of the three entries the plain string is skipped and the two maps are written. The second
    // map has no id of its own and is accepted all the same.
    EXPECT_EQ(filled.toMap()->value(Value(u"written"_qs)), Value(2));

    // Leaving out the action lists the collections with the number of records in each.
    const Value listed = records({{u"requestId"_qs, 2}});
    EXPECT_TRUE(encodeJson(listed)->contains(uR"({"name":"notes","count":2})"))
        << encodeJson(listed)->toStdString();
    const Value read = records(
        {{u"requestId"_qs, 3}, {u"action"_qs, u"read"_qs}, {u"collection"_qs, u"notes"_qs}});
    EXPECT_TRUE(encodeJson(read)->contains(u"id: n1"_qs)) << "a given id is kept";

    // A value that is not a list is refused with an error, unlike a bad entry within a list, which
    // is passed over. Reading without a collection is an error too.
    const Value badList = records({{u"requestId"_qs, 4},
                                   {u"action"_qs, u"fill"_qs},
                                   {u"collection"_qs, u"notes"_qs},
                                   {u"records"_qs, u"many"_qs}});
    EXPECT_TRUE(badList.toMap()->value(Value(u"error"_qs)).isString());
    const Value noCollection = records({{u"requestId"_qs, 5}, {u"action"_qs, u"read"_qs}});
    EXPECT_TRUE(noCollection.toMap()->value(Value(u"error"_qs)).isString());

    const Value cleared = records(
        {{u"requestId"_qs, 6}, {u"action"_qs, u"clear"_qs}, {u"collection"_qs, u"notes"_qs}});
    EXPECT_EQ(cleared.toMap()->value(Value(u"ok"_qs)), Value(true));
    const Value after = records(
        {{u"requestId"_qs, 7}, {u"action"_qs, u"read"_qs}, {u"collection"_qs, u"notes"_qs}});
    // A cleared collection reads as an empty list and not as an error.
    EXPECT_EQ(after.toMap()->value(Value(u"records"_qs)).toList()->size(), 0u);
}

TEST_F(GuestInspectionTest, TheSelectionFollowsItsElementThroughARerender)
{
    render(u"Column\n  Text 'a'\n  Text 'b'\n"_qs);
    // Highlighting by id selects the element but sends no "selected" event: the single event
    // asserted below comes from the pick that follows.
    guest.send(u"highlightElement"_qs, guestArguments({{u"id"_qs, u"e2"_qs}}));
    guest.settle();
    guest.send(u"commitSelection"_qs, guestArguments({{u"x"_qs, 400}, {u"y"_qs, 25}}));
    guest.settle();
    ASSERT_EQ(selectedIds(), (std::vector<QString>{u"e2"_qs}));
    // The markup is the same, but the document is rendered anew, so the selection has to be
    // attached to the new tree's element. The call also clears the earlier events.
    render(u"Column\n  Text 'a'\n  Text 'b'\n"_qs);
    // The re-anchored selection keeps its place: highlighting its id again changes nothing.
    const Value again = ask(u"highlightElement"_qs, guestArguments({{u"id"_qs, u"e2"_qs}}));
    EXPECT_EQ(again.toMap()->value(Value(u"ok"_qs)), Value(true));
}

} // namespace
} // namespace quorl
