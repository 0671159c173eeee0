// The inspector's rows of a picked element and the InspectorData element over real edit
// selection and session controllers with a scripted source reader.

#include "data_element_harness.h"
#include "fake_services.h"

#include "editor_builders/inspector_data.h"
#include "editor_builders/inspector_rows.h"
#include "editor_builders/services/edit_selection_scope.h"
#include "editor_builders/services/editor_scopes.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editing/toolkit_input_target.h"
#include "vocabulary/builder_registry.h"

#include "async/task.h"

#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"

#include <QFile>

namespace quorl::testing {
namespace {

// The parameters differ in what their rows have to show: title takes the positional slot through
// alias:0, visible has a default, tint is a colour, align has a fixed set of values, and padding
// is a group with the group inner inside it. The tests index rows by position, so adding or moving
// a parameter here shifts their numbers.
const QString kCardVocabulary = u"Builder \"Card\"\n"
                                u"  Argument hostType:\"String\"\n"
                                u"  Param \"title\" hostType:\"String\" alias:0\n"
                                u"    Doc text:\"The heading.\"\n"
                                u"  Param \"gap\" hostType:\"double?\"\n"
                                u"  Param \"visible\" hostType:\"bool\" default:\"true\"\n"
                                u"  Param \"tint\" hostType:\"Color\" access:\"getColor\"\n"
                                u"  Param \"align\" hostType:\"String\"\n"
                                u"    #allowedValues \"start\" \"end\"\n"
                                u"  Param \"padding\"\n"
                                u"    Doc text:\"Space inside.\"\n"
                                u"    Param \"top\" hostType:\"double\"\n"
                                u"    Param \"inner\"\n"
                                u"      Param \"x\" hostType:\"double\"\n"_qs;

const QString kCardSource = u"Column\n"
                            u"  Card 'Hello' gap:1.23456 tint:$theme.colors.accent extra:5\n"
                            u"    #padding top:12\n"
                            u"      #inner x:7\n"
                            u"    #margin all:4\n"_qs;

std::shared_ptr<BuilderRegistry> cardRegistry()
{
    auto registry = BuilderRegistry::fromQuorl(kCardVocabulary);
    EXPECT_TRUE(registry.has_value());
    // A failed parse is reported above without ending the test, so the callers get a null registry
    // instead of a dereferenced error.
    return registry ? *registry : nullptr;
}

// One line per row: path, type, display and the set mark ("*").
QStringList summary(const ValueList& rows)
{
    QStringList lines;
    for (const Value& row : rows) {
        // Two spaces per level of depth make the nesting part of the compared text, so a row under
        // the wrong group fails too.
        QString line = QString(field(row, u"depth").toInt() * 2, u' ') +
                       field(row, u"path").toString() + u' ' + field(row, u"type").toString();
        if (!field(row, u"display").toString().isEmpty())
            line += u" =" + field(row, u"display").toString();
        if (field(row, u"isSet").toBool())
            line += u" *";
        if (field(row, u"collapsed").toBool())
            line += u" (collapsed)";
        lines << line;
    }
    return lines;
}

// The input holds only a raw pointer to the registry, so the calling test must keep its shared
// pointer until the rows are built. The line and column are those of Card in the source above.
InspectorRowsInput cardInput(const BuilderRegistry* registry)
{
    return InspectorRowsInput{
        .text = kCardSource,
        .line = 2,
        .column = 2,
        .elementName = u"Card"_qs,
        .registry = registry,
        .themeColours = {{u"accent"_qs, u"#FF3366"_qs}, {u"spacing"_qs, u"8"_qs}}};
}

// The rows need an engine (the vocabulary's documentation tables live in one).
class InspectorRowsTest : public ::testing::Test {
protected:
    tk::ViewTester tester;
};

TEST_F(InspectorRowsTest, TheRowsOfAnElementWithItsGroups)
{
    const auto registry = cardRegistry();
    const Result<ValueList> rows = buildInspectorRows(cardInput(registry.get()));
    ASSERT_TRUE(rows.has_value()) << rows.error().message.toStdString();
    // Plain parameters come first in vocabulary order, then the unknown extra, then the groups.
    // Unset parameters are listed without a mark or a display, even visible with its default. A
    // top-level group starts open and a nested one collapsed, so the x inside #inner has no row of
    // its own.
    EXPECT_EQ(summary(*rows), (QStringList{
                                  u"title text ='Hello' *"_qs,
                                  u"gap number =1.23456 *"_qs,
                                  u"visible boolean"_qs,
                                  u"tint colour =$theme.colors.accent *"_qs,
                                  u"align enumeration"_qs,
                                  u"extra text =5 *"_qs,
                                  u"#padding group *"_qs,
                                  u"  #padding top number =12 *"_qs,
                                  u"  #padding #inner group * (collapsed)"_qs,
                                  u"#margin group *"_qs,
                                  u"  #margin all text =4 *"_qs,
                              }));
    const ValueList& r = *rows;
    // The positional slot stands for the title.
    EXPECT_EQ(field(r[0], u"value"), Value(u"'Hello'"_qs));
    EXPECT_EQ(field(r[0], u"doc"), Value(u"The heading."_qs));
    EXPECT_EQ(field(r[1], u"number"), Value(1.23456));
    // The number keeps all five written decimals while decimals stops at 3; the whole number 12
    // further down gives 0.
    EXPECT_EQ(field(r[1], u"decimals"), Value(3));
    // Not set, with "true" as default.
    EXPECT_EQ(field(r[2], u"boolean"), Value(true));
    // Nothing is written for visible, so there is nothing to unset and the action is empty.
    EXPECT_EQ(field(r[2], u"unsetAction"), Value(u""_qs));
    EXPECT_EQ(field(r[3], u"swatch"), Value(u"#FF3366"_qs));
    EXPECT_EQ(field(r[3], u"isExpression"), Value(true));
    EXPECT_EQ(jsonOf(field(r[4], u"options")), u"[\"start\",\"end\"]"_qs);
    EXPECT_EQ(field(r[5], u"doc"), Value(u""_qs));
    // A set action ends in a colon because the new value is appended to it, as in
    // inspector:set:extra:6. An unset action takes no value and ends with the path.
    EXPECT_EQ(field(r[5], u"setAction"), Value(u"inspector:set:extra:"_qs));
    EXPECT_EQ(field(r[6], u"doc"), Value(u"Space inside."_qs));
    EXPECT_EQ(field(r[6], u"toggleAction"), Value(u"inspector:toggle:#padding"_qs));
    EXPECT_EQ(field(r[7], u"decimals"), Value(0));
    EXPECT_EQ(field(r[7], u"previewAction"), Value(u"inspector:preview:#padding top:"_qs));
    EXPECT_EQ(field(r[7], u"unsetAction"), Value(u"inspector:unset:#padding top"_qs));
    // A block the vocabulary does not know: set, no documentation, children without descriptors.
    EXPECT_EQ(field(r[9], u"doc"), Value(u""_qs));
    EXPECT_EQ(field(r[9], u"unsetAction"), Value(u"inspector:unset:#margin"_qs));
}

// A parameter written as its block ("#padding all 32") shows once, as the block's group with what
// the block line writes; the default never stands beside it as if nothing were set.
TEST_F(InspectorRowsTest, AParameterWrittenAsItsBlockShowsTheBlocksDirective)
{
    // The same name is both a plain parameter with a default and a block with variants. The
    // variant all takes a positional argument, while symmetric takes a named one.
    auto registry = BuilderRegistry::fromQuorl(
        u"Builder \"Padding\"\n"
        u"  Param \"padding\" hostType:\"EdgeInsets?\" default:\"zero\"\n"
        u"    Variant \"all\"\n"
        u"      Argument hostType:\"QuorlLength\"\n"
        u"    Variant \"symmetric\"\n"
        u"      Param \"horizontal\" hostType:\"QuorlLength?\"\n"_qs);
    ASSERT_TRUE(registry.has_value());
    struct Case {
        const char16_t* source;
        QStringList rows;
    };
    // A positional value joins the variant's name in the group's display, giving "all 32". A named
    // one gets its own row under the group, so there the display is just "symmetric". Without a
    // block the plain parameter row comes back, unset and without its default.
    const Case cases[] = {
        {u"Padding\n  #padding all 32\n  Text 'x'\n", {u"#padding group =all 32 *"_qs}},
        {u"Padding\n  #padding symmetric horizontal:8\n",
         {u"#padding group =symmetric *"_qs, u"  #padding horizontal text =8 *"_qs}},
        {u"Padding\n  Text 'x'\n", {u"padding text"_qs}},
    };
    for (const Case& c : cases) {
        const Result<ValueList> rows = buildInspectorRows({.text = QString::fromUtf16(c.source),
                                                           .line = 1,
                                                           .column = 0,
                                                           .elementName = u"Padding"_qs,
                                                           .registry = registry->get()});
        ASSERT_TRUE(rows.has_value()) << rows.error().message.toStdString();
        EXPECT_EQ(summary(*rows), c.rows) << QString::fromUtf16(c.source).toStdString();
    }
}

TEST_F(InspectorRowsTest, TogglingFlipsWhetherAGroupIsOpen)
{
    const auto registry = cardRegistry();
    InspectorRowsInput input = cardInput(registry.get());
    // The list holds the groups whose state differs from their starting state, not the open ones.
    // So #padding, open at first, closes, and #inner would open but stays hidden inside its closed
    // parent.
    input.toggledGroups = {u"#padding"_qs, u"#padding #inner"_qs};
    const Result<ValueList> rows = buildInspectorRows(input);
    ASSERT_TRUE(rows.has_value());
    // Rows 0 to 5 are the plain parameters, so the groups start at row 6. With #padding closed,
    // #margin follows it directly.
    EXPECT_EQ(summary(*rows).mid(6, 2),
              (QStringList{u"#padding group * (collapsed)"_qs, u"#margin group *"_qs}));
    input.toggledGroups = {u"#padding #inner"_qs};
    // Row 6 is #padding and row 7 its top value, which puts #inner at row 8 and its x at row 9.
    EXPECT_EQ(
        summary(*buildInspectorRows(input)).mid(8, 2),
        (QStringList{u"  #padding #inner group *"_qs, u"    #padding #inner x number =7 *"_qs}));
}

TEST_F(InspectorRowsTest, AFilterKeepsHitsWithTheirGroups)
{
    const auto registry = cardRegistry();
    InspectorRowsInput input = cardInput(registry.get());
    // A value inside a collapsed nested group: shown with its groups, all open.
    input.filter = u" 7 "_qs;
    // The blanks around the 7 are ignored, and the hit is in x's value, not in its name. The
    // sibling top:12 does not match and is left out.
    EXPECT_EQ(summary(*buildInspectorRows(input)),
              (QStringList{u"#padding group *"_qs, u"  #padding #inner group *"_qs,
                           u"    #padding #inner x number =7 *"_qs}));
    // A group that hits keeps its subtree.
    input.filter = u"MARGIN"_qs;
    EXPECT_EQ(summary(*buildInspectorRows(input)),
              (QStringList{u"#margin group *"_qs, u"  #margin all text =4 *"_qs}));
}

TEST_F(InspectorRowsTest, SwatchesFollowThemeReferences)
{
    const InspectorThemeColours colours = {{u"accent"_qs, u"#FF3366"_qs}};
    // A theme colour can be written in two ways, and both lead to the same entry by its last name.
    // A reference without an entry gives an empty swatch, and a quoted literal gives its own text
    // without the quotes.
    EXPECT_EQ(inspectorSwatch(u"$theme.colors.accent"_qs, colours), u"#FF3366"_qs);
    EXPECT_EQ(inspectorSwatch(u"{theme.accent}"_qs, colours), u"#FF3366"_qs);
    EXPECT_EQ(inspectorSwatch(u"{theme.spacing.small}"_qs, colours), u""_qs);
    EXPECT_EQ(inspectorSwatch(u"$theme.colors.missing"_qs, colours), u""_qs);
    EXPECT_EQ(inspectorSwatch(u"\"#112233\""_qs, colours), u"#112233"_qs);
}

TEST_F(InspectorRowsTest, AnElementNoLongerThereIsAnError)
{
    InspectorRowsInput input = cardInput(nullptr);
    input.line = 40;
    input.text = u""_qs;
    // The lookup reports an error and not an empty list, so a lost element can be told apart from
    // one without rows.
    EXPECT_FALSE(buildInspectorRows(input).has_value());
}

InspectorNodeSource sourceAt(const QString& file, int line)
{
    InspectorNodeSource source;
    source.file = file;
    source.line = line;
    return source;
}

// The element: controllers in scope, the reader answering after a delay per file.
class InspectorDataTest : public DataElementHarness {
protected:
    InspectorDataTest()
    {
        // The builder gets functions and not values. They capture the fixture, so the registry is
        // the one the member holds at the time of the call.
        registerBuilder(std::make_shared<InspectorDataBuilder>(InspectorDataServices{
            .registry = [this] { return std::shared_ptr<const BuilderRegistry>(registry); },
            .themeColours =
                [] {
                    return InspectorThemeColours{{u"accent"_qs, u"#FF3366"_qs}};
                },
            .variables =
                [] {
                    return std::vector<InspectorVariableRow>{{u"count"_qs, u"int"_qs, Value(3)},
                                                             {u"name"_qs, std::nullopt, Value()}};
                }}));
        // The scopes are built from the members when the wrapper runs, not when it is assigned
        // here. A test can therefore reset selection or switch texts first and then show the
        // document.
        wrap = [this](tk::ViewPtr document) {
            return tk::make<EditorLocalizationsScope>(
                {.texts = texts,
                 .child = tk::make<EditSelectionScope>(
                     {.controller = selection,
                      .child = tk::make<EditSessionScope>(
                          {.controller = session.get(), .child = std::move(document)})})});
        };
    }

    void attachReader()
    {
        // The first callback stands in for applying an edit: it ignores the command and returns no
        // value. The second is the scripted reader, which serves the texts in files and gives no
        // value for a path that is not there.
        session->attach([](std::shared_ptr<const EditCommand>,
                           bool) -> Task<std::optional<QString>> { co_return std::nullopt; },
                        [this](QString path) -> Task<std::optional<QString>> {
                            // The path is noted before the wait, so reads lists the reads in the
                            // order they started, including those whose result is later dropped.
                            // path is taken by value and therefore lives on in the coroutine while
                            // it waits.
                            reads << path;
                            // A path without an entry gives 0, and the read then completes without
                            // suspending.
                            const int wait = delays.value(path);
                            if (wait > 0) {
                                auto waiting = delay(Duration::fromMilliseconds(wait));
                                co_await std::move(waiting);
                            }
                            co_return files.contains(path)
                                ? std::optional<QString>(files.value(path))
                                : std::nullopt;
                        });
    }

    // Publishes a tree of one Card node as the live selection, with a chain of two links that
    // leads to it. The default column fits the Card in kCardSource; a file whose element starts
    // its line needs column 0.
    void pick(const QString& id, const QString& file, int line, int column = 2)
    {
        auto nodes = std::make_shared<std::vector<InspectorTreeNode>>();
        InspectorTreeNode node;
        node.id = id;
        node.name = u"Card"_qs;
        InspectorNodeSource source;
        source.file = file;
        source.line = line;
        source.column = column;
        node.source = source;
        nodes->push_back(node);
        // The first link's path mixes both kinds of slash, so the chain's short file name must
        // come out right for either. That link carries no id, while the Card link carries the
        // picked one.
        selection->publish(u"live"_qs, nodes, id,
                           std::vector<SelectionChainLink>{
                               {u"Column"_qs, sourceAt(u"quorl/pages\\home.quorl"_qs, 1), {}},
                               {u"Card"_qs, sourceAt(file, line), id}});
    }

    void showInspector()
    {
        // Each output is bound to a variable of its own name, for example count:@count, so that
        // the tests can read it with value(). The loading and ready texts show which of the two
        // slots is in use.
        QString bindings;
        for (const QString& key : InspectorDataBuilder::outputKeys())
            bindings += u' ' + key + u":@"_qs + key;
        show(
            u"@query:''\n"
            u"InspectorData filter:$query"_qs +
            bindings +
            u"\n  Text 'no selection' id:'loading'\n  Text {element + ' ' + count} id:'ready'\n"_qs);
        // Without a delay, the read is published by the time this returns; with one, the outputs
        // still hold their empty state.
        tester.pump();
    }

    std::shared_ptr<BuilderRegistry> registry = cardRegistry();
    // This must stay declared before session, whose initializer uses it: members are initialised
    // in the order of their declaration.
    ToolkitFrameScheduler scheduler{tk::Binding::current()};
    std::shared_ptr<EditSelectionController> selection =
        std::make_shared<EditSelectionController>();
    std::shared_ptr<EditSessionController> session =
        std::make_shared<EditSessionController>(scheduler);
    QHash<QString, QString> files{{u"quorl/card.quorl"_qs, kCardSource}};
    QHash<QString, int> delays;
    QStringList reads;
    const EditorLocalizations* texts = &EditorLocalizations::english();
};

TEST_F(InspectorDataTest, WithoutASelectionControllerTheLoadingSlotShows)
{
    // This has to come before the document is shown, since the scope takes the controller at that
    // moment.
    selection.reset();
    showInspector();
    EXPECT_EQ(shownTexts(), QStringList{u"no selection"_qs});
    EXPECT_EQ(value(u"element"_qs), Value(u""_qs));
    EXPECT_EQ(value(u"count"_qs), Value(0));
    EXPECT_EQ(value(u"canEdit"_qs), Value(false));
    EXPECT_EQ(jsonOf(value(u"chain"_qs)), u"[]"_qs);
}

TEST_F(InspectorDataTest, APickedElementGetsItsRowsFromTheSessionsSource)
{
    attachReader();
    pick(u"n1"_qs, u"quorl/card.quorl"_qs, 2);
    showInspector();
    // These are the same 11 rows that the row test above lists for this source.
    EXPECT_EQ(shownTexts(), QStringList{u"Card 11"_qs});
    EXPECT_EQ(value(u"file"_qs), Value(u"quorl/card.quorl"_qs));
    EXPECT_EQ(value(u"line"_qs), Value(2));
    EXPECT_EQ(value(u"canEdit"_qs), Value(true));
    EXPECT_EQ(value(u"variableCount"_qs), Value(2));
    // Values arrive as text, so 3 becomes "3". A variable without a type or a value gives empty
    // strings and not nulls.
    EXPECT_EQ(jsonOf(value(u"variables"_qs)),
              u"[{\"name\":\"count\",\"value\":\"3\",\"type\":\"int\","
              u"\"insertAction\":\"inspector:insert:count:\"},{\"name\":\"name\",\"value\":\"\","
              u"\"type\":\"\",\"insertAction\":\"inspector:insert:name:\"}]"_qs);
    EXPECT_EQ(jsonOf(value(u"themeColors"_qs)), u"[{\"name\":\"accent\",\"value\":\"#FF3366\","
                                                u"\"expression\":\"$theme.colors.accent\"}]"_qs);
    // The place is shortened to the file name and line. The ancestor's link is active, while the
    // link of the picked element itself is not.
    EXPECT_EQ(jsonOf(value(u"chain"_qs)),
              u"[{\"name\":\"Column\",\"where\":\"home.quorl:1\",\"active\":true,"
              u"\"action\":\"inspector:chain:0\"},{\"name\":\"Card\",\"where\":\"card.quorl:2\","
              u"\"active\":false,\"action\":\"inspector:chain:1\"}]"_qs);

    // The filter variable recomputes.
    variable(u"query"_qs)->setValue(Value(u"margin"_qs));
    tester.pump();
    EXPECT_EQ(value(u"count"_qs), Value(2));

    // The session's toggles recompute too.
    variable(u"query"_qs)->setValue(Value(u""_qs));
    session->toggleGroup(u"#padding"_qs);
    tester.pumpAndSettle();
    // Closing #padding hides its two child rows, top and #inner, which leaves 9 of the 11.
    EXPECT_EQ(value(u"count"_qs), Value(9));
}

// The inspector's own screen: a parameter's field takes a new value, and Enter sends the set
// action with it to the screen's host (the studio's right panel applies it through the session).
TEST_F(InspectorDataTest, TheScreensFieldSendsTheTypedValueOnEnter)
{
    QFile screen(QStringLiteral(QUORL_SEALED_CONTENT_DIR "/quorl/chrome/inspector.quorl"));
    ASSERT_TRUE(screen.open(QIODevice::ReadOnly));
    attachReader();
    pick(u"n1"_qs, u"quorl/card.quorl"_qs, 2);
    show(QString::fromUtf8(screen.readAll()), {400, 600});
    tester.pumpAndSettle();
    const tk::Finder gap = tk::Finder::byKey(Value(u"inspector-value-gap"_qs));
    ASSERT_FALSE(tester.findAll(gap).empty()) << shownTexts().join(u'|').toStdString();
    // The field is looked up anew on each call, because a rebuild may replace the view. If it is
    // missing, the result is an empty string, so the comparison fails without a null dereference.
    const auto fieldText = [&] {
        const tk::Element* at =
            tester.element(tk::Finder::descendant(gap, tk::Finder::byType<tk::EditableText>()));
        const auto* field = at ? dynamic_cast<const tk::EditableText*>(&at->view()) : nullptr;
        return field && field->props().controller ? field->props().controller->text() : QString();
    };
    EXPECT_EQ(fieldText(), u"1.23456"_qs) << "the field starts with the written value";

    tester.tap(gap);
    tester.pump();
    // Ctrl+A selects the written 1.23456, so the next input replaces it instead of being added to
    // it.
    tester.sendKey(tk::LogicalKeyboardKey::letter(u'a'), 0, tk::kControlModifier);
    tester.binding().handleTextInput({.commit = u"2.5"_qs});
    tester.pump();
    EXPECT_TRUE(heardActions.isEmpty()) << "typing alone sends nothing";
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    // The field's caret blinks: a few frames, not a settled screen.
    for (int frame = 0; frame < 4; ++frame)
        tester.pump(Duration::fromMilliseconds(16));
    // This is the row's set action, inspector:set:gap:, with the typed text appended.
    EXPECT_EQ(heardActions, QStringList{u"inspector:set:gap:2.5"_qs});

    // A republication while a value is being typed (the session's error, a new read) keeps it.
    tester.binding().handleTextInput({.commit = u"7"_qs});
    tester.pump();
    session->reportError(u"The value could not be read"_qs);
    for (int frame = 0; frame < 4; ++frame)
        tester.pump(Duration::fromMilliseconds(16));
    // The 7 was typed without selecting first, so it follows the 2.5. The source still says
    // 1.23456, and a republication that overwrote the field would bring that back.
    EXPECT_EQ(fieldText(), u"2.57"_qs);
}

// The screen shows what a block line writes beside the block's name.
TEST_F(InspectorDataTest, TheScreenShowsABlocksDirectiveBesideItsName)
{
    QFile screen(QStringLiteral(QUORL_SEALED_CONTENT_DIR "/quorl/chrome/inspector.quorl"));
    ASSERT_TRUE(screen.open(QIODevice::ReadOnly));
    attachReader();
    files.insert(u"quorl/boxed.quorl"_qs, u"Card 'Boxed'\n  #margin all 4\n"_qs);
    pick(u"n1"_qs, u"quorl/boxed.quorl"_qs, 1, 0);
    show(QString::fromUtf8(screen.readAll()), {400, 600});
    tester.pumpAndSettle();
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains(u"▾ #margin"_qs)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"all 4"_qs)) << texts.join(u'|').toStdString();
}

TEST_F(InspectorDataTest, OnlyTheNewestReadIsPublished)
{
    attachReader();
    files.insert(u"quorl/slow.quorl"_qs, kCardSource);
    delays.insert(u"quorl/slow.quorl"_qs, 200);
    pick(u"n1"_qs, u"quorl/slow.quorl"_qs, 2);
    showInspector();
    EXPECT_EQ(value(u"count"_qs), Value(0));
    // Another pick answers at once; the slow read ends later and is dropped.
    files.insert(u"quorl/other.quorl"_qs, u"Card gap:3\n"_qs);
    pick(u"n2"_qs, u"quorl/other.quorl"_qs, 1, 0);
    tester.pump();
    EXPECT_EQ(value(u"file"_qs), Value(u"quorl/other.quorl"_qs));
    EXPECT_EQ(value(u"error"_qs), Value(u""_qs));
    EXPECT_GT(value(u"count"_qs).toInt(), 0);
    const Value rowsBefore = value(u"properties"_qs);
    // 300 ms takes the clock past the slow file's 200 ms, so its read ends within this pump and
    // could overwrite the newer rows.
    tester.pump(Duration::fromMilliseconds(300));
    EXPECT_EQ(value(u"file"_qs), Value(u"quorl/other.quorl"_qs));
    EXPECT_EQ(value(u"properties"_qs), rowsBefore);
    // Both reads did start, once each, so the slow result was really dropped and not just never
    // requested.
    EXPECT_EQ(reads, (QStringList{u"quorl/slow.quorl"_qs, u"quorl/other.quorl"_qs}));
}

TEST_F(InspectorDataTest, AnElementTheSourceNoLongerHoldsGivesTheLookupError)
{
    const struct {
        const EditorLocalizations* texts;
        QString error;
    } cases[] = {
        {&EditorLocalizations::english(),
         u"The element was not found in the file quorl/short.quorl:30"_qs},
        {&EditorLocalizations::russian(),
         u"Не удалось найти элемент в файле quorl/short.quorl:30"_qs},
    };
    attachReader();
    files.insert(u"quorl/short.quorl"_qs, u"Card\n"_qs);
    for (const auto& c : cases) {
        // The language is chosen before showInspector, which builds the scope that passes the
        // texts on.
        texts = c.texts;
        // The previous round ends with a session error, which takes precedence and would hide the
        // lookup error expected here.
        session->clearError();
        pick(u"n1"_qs, u"quorl/short.quorl"_qs, 30);
        showInspector();
        tester.pumpAndSettle();
        EXPECT_EQ(value(u"error"_qs), Value(c.error));
        EXPECT_EQ(value(u"count"_qs), Value(0));
        // The name comes from the selection and not from the file, so it stays although the lookup
        // failed.
        EXPECT_EQ(value(u"element"_qs), Value(u"Card"_qs));
        // The session's own error comes first.
        session->reportError(u"No element is selected"_qs);
        tester.pumpAndSettle();
        EXPECT_EQ(value(u"error"_qs), Value(u"No element is selected"_qs));
    }
}

} // namespace
} // namespace quorl::testing
