/*
 * Checks how inspector action strings turn into edits of a selected Box element, and how parameter
 * descriptors decide what input is accepted and how it is shown. An action goes through the
 * handler, which uses the selection to find the element and the registry to type the value, then
 * hands a command to the edit session. The fixture attaches callbacks that apply the command to a
 * string document, so a test can compare text and error message. Later tests query descriptor
 * lookup, field types and display directly, with a registry built in code or parsed from
 * descriptor text.
 */
#include "vocabulary/builder_registry.h"
#include "editing/edit_command.h"
#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editing/inspector_actions.h"
#include "editing/inspector_param_types.h"

#include "editing_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::EngineTest;
using testing::FakeFrameScheduler;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

ParamDescriptor param(const char* name, const char* type)
{
    ParamDescriptor descriptor;
    descriptor.name = s(name);
    descriptor.hostType = s(type);
    return descriptor;
}

QStringList numbered(int count)
{
    QStringList options;
    for (int i = 1; i <= count; ++i)
        options << QStringLiteral("o") + QString::number(i);
    return options;
}

// The vocabulary of one element, "Box".
std::shared_ptr<const BuilderRegistry> boxRegistry()
{
    // Both the `Color?` type and the `getColor` access mark this as a colour; the same descriptor
    // is reused inside `style` and `shade`.
    ParamDescriptor colour = param("color", "Color?");
    colour.access = QStringLiteral("getColor");
    ParamDescriptor style = param("style", "Style");
    // Nested fields are what let a path such as `#style color` reach a descriptor below `style`.
    style.fields = std::vector<ParamDescriptor>{colour, param("size", "double?")};
    ParamDescriptor fit = param("fit", "String");
    // Twenty values against the eight of `mode` below: an error message lists eight at most, so
    // only `fit` gets the trailing ellipsis.
    fit.allowedValues = numbered(20);
    ParamDescriptor mode = param("mode", "String");
    mode.allowedValues = numbered(8);
    ParamDescriptor src = param("src", "String");
    // Alias 0 ties `src` to the first positional argument, so setting it on `Box "a.png"` replaces
    // that argument and adds no `src:`.
    src.alias = 0;
    // Declared as a plain Object, so its type says nothing; that it takes a colour follows only
    // from both variants holding nothing else.
    ParamDescriptor shade = param("shade", "Object");
    VariantDescriptor colourOnly;
    colourOnly.params = {colour};
    shade.variants = std::vector<VariantDescriptor>{colourOnly, colourOnly};
    // Shares its name with the String `title` and comes first in the list. A lookup by name has to
    // pass over it, or text typed for `title` would be checked as a number.
    ParamDescriptor positional = param("title", "int");
    positional.isPositional = true;

    auto box = std::make_shared<BuilderMetadata>();
    box->name = QStringLiteral("Box");
    box->params = {positional,
                   param("padding", "double"),
                   param("title", "String"),
                   style,
                   fit,
                   mode,
                   src,
                   param("on", "bool"),
                   shade};
    auto registry = std::make_shared<BuilderRegistry>();
    registry->registerBuilder(std::move(box));
    return registry;
}

struct ActionCase {
    const char* action;
    const char* before;
    // The document after the action; the same as before when null.
    const char* after;
    // Null means the action leaves the earlier error in place; an empty string means it clears it.
    const char* error;
    bool handled = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the action for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.action;
}

// Stands in for the preview with a plain string: committed edits replace `document`, previews only
// fill `transient`. One Box is selected from the start, and a test must set `document` itself
// before it sends an edit.
class InspectorActionTest : public EngineTest, public ::testing::WithParamInterface<ActionCase> {
protected:
    InspectorActionTest()
    {
        session.attach(
            [this](std::shared_ptr<const EditCommand> command,
                   bool commit) -> Task<std::optional<QString>> {
                // A command that cannot be applied gives its message back to the session and
                // changes neither text.
                const Result<QString> applied = command->apply(document);
                if (!applied)
                    co_return applied.error().message;
                if (commit)
                    document = *applied;
                else
                    transient = *applied;
                co_return std::nullopt;
            },
            [this](QString) -> Task<std::optional<QString>> { co_return document; });
        InspectorTreeNode box;
        box.id = QStringLiteral("n1");
        box.name = QStringLiteral("Box");
        box.source = InspectorNodeSource{QStringLiteral("main.quorl"), 1, 0, {}, {}};
        selection.publish(QStringLiteral("live"),
                          std::make_shared<std::vector<InspectorTreeNode>>(1, box),
                          QStringLiteral("n1"));
    }

    bool handle(const QString& action, bool russian = false)
    {
        const bool handled = handleInspectorAction(
            action, [this] { return registry.get(); }, selection, session,
            [this](const QString& group) { toggled << group; }, russian);
        // The edit runs as a task, so it is flushed here; otherwise callers could read the
        // document or the error before it had finished.
        clock->flush();
        return handled;
    }

    std::shared_ptr<const BuilderRegistry> registry = boxRegistry();
    // Declared before the session, which is built from it.
    FakeFrameScheduler scheduler;
    EditSessionController session{scheduler};
    EditSelectionController selection;
    QString document;
    std::optional<QString> transient;
    QStringList toggled;
};

TEST_P(InspectorActionTest, EditsTheSourceOrReportsWhy)
{
    const ActionCase& c = GetParam();
    document = s(c.before);
    // Put there first so that the cases can tell an action that clears the error from one that
    // never touches it.
    session.reportError(QStringLiteral("earlier error"));
    EXPECT_EQ(handle(s(c.action)), c.handled);
    EXPECT_EQ(document, s(c.after ? c.after : c.before));
    EXPECT_EQ(session.error(), c.error ? s(c.error) : QStringLiteral("earlier error"));
}

// The value is everything after the third colon, so `say "hi": now` keeps its own colon and only
// gets its quotes escaped. A typed \n stays an escape, while a lone backslash at the end is
// doubled so that it cannot escape the closing quote. Bare text is quoted for `title` and for
// parameters the registry does not know; `{user.name}` stays an expression, and `"o3"` loses its
// quotes for `fit`. Actions missing a part, such as `inspector:set:title`, count as handled but
// change nothing; unknown ones are returned as not handled.
INSTANTIATE_TEST_SUITE_P(
    Actions, InspectorActionTest,
    ::testing::Values(
        ActionCase{"inspector:set:padding:16", "Box", "Box padding:16", ""},
        ActionCase{"inspector:set:padding:abc", "Box", nullptr,
                   "Expected a number, for example 16"},
        ActionCase{"inspector:set:padding:0x1F", "Box", "Box padding:0x1F", ""},
        ActionCase{"inspector:set:#style color:#FF0000", "Box", "Box\n  #style color:\"#FF0000\"",
                   ""},
        ActionCase{"inspector:set:#style color:0xFFFF0000", "Box", "Box\n  #style color:0xFFFF0000",
                   ""},
        ActionCase{"inspector:set:#style color:#F00", "Box", nullptr,
                   "Expected a color: #RRGGBB, #AARRGGBB or 0xAARRGGBB"},
        ActionCase{"inspector:set:shade:\"#00FF00\"", "Box", "Box shade:\"#00FF00\"", ""},
        ActionCase{"inspector:set:title:say \"hi\": now", "Box",
                   "Box title:\"say \\\"hi\\\": now\"", ""},
        ActionCase{"inspector:set:title:a\\nb\\", "Box", "Box title:\"a\\nb\\\\\"", ""},
        ActionCase{"inspector:set:title:", "Box", nullptr, "Empty value"},
        ActionCase{"inspector:set:title:{user.name}", "Box", "Box title:{user.name}", ""},
        ActionCase{"inspector:set:title:{a} b:1", "Box", nullptr,
                   "Enter a single value: close the quotes and brackets, and put spaces only "
                   "inside quotes"},
        ActionCase{"inspector:set:title:\"a\" b \"c\"", "Box", nullptr,
                   "Enter a single value: close the quotes and brackets, and put spaces only "
                   "inside quotes"},
        ActionCase{"inspector:set:on:yes", "Box", nullptr, "Expected true or false"},
        ActionCase{"inspector:set:on:true", "Box", "Box on:true", ""},
        ActionCase{"inspector:set:fit:zz", "Box", nullptr,
                   "Expected one of: o1, o2, o3, o4, o5, o6, o7, o8…"},
        ActionCase{"inspector:set:mode:zz", "Box", nullptr,
                   "Expected one of: o1, o2, o3, o4, o5, o6, o7, o8"},
        ActionCase{"inspector:set:fit:\"o3\"", "Box", "Box fit:o3", ""},
        ActionCase{"inspector:set:src:b.png", "Box \"a.png\"", "Box \"b.png\"", ""},
        ActionCase{"inspector:set:unknown:plain", "Box", "Box unknown:\"plain\"", ""},
        ActionCase{"inspector:unset:padding", "Box padding:4 on:true", "Box on:true", ""},
        ActionCase{"inspector:insert:count:title", "Box", "Box title:$count", ""},
        ActionCase{"inspector:set:title", "Box", nullptr, nullptr},
        ActionCase{"inspector:insert:count", "Box", nullptr, nullptr},
        ActionCase{"inspector:preview:padding:20", "Box", nullptr, nullptr},
        ActionCase{"inspector:clear-error", "Box", nullptr, ""},
        ActionCase{"inspector:bogus:x", "Box", nullptr, nullptr, false},
        ActionCase{"text:set:x", "Box", nullptr, nullptr, false}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(InspectorActionTest, ErrorsAreInTheInspectorsLanguage)
{
    const auto expectBoth = [this](const char* action, const char* english, const char* russian) {
        // Document and error are reset on each pass, so the second language cannot pass on what
        // the first one left behind.
        for (const bool inRussian : {false, true}) {
            document = QStringLiteral("Box");
            session.clearError();
            EXPECT_TRUE(handle(s(action), inRussian));
            EXPECT_EQ(session.error(), s(inRussian ? russian : english))
                << action << (inRussian ? " (Russian)" : " (English)");
            EXPECT_EQ(document, QStringLiteral("Box")) << action;
        }
    };
    expectBoth("inspector:set:padding:abc", "Expected a number, for example 16",
               "Ожидается число, например 16");
    expectBoth("inspector:set:#style color:#F00",
               "Expected a color: #RRGGBB, #AARRGGBB or 0xAARRGGBB",
               "Ожидается цвет: #RRGGBB, #AARRGGBB или 0xAARRGGBB");
    expectBoth("inspector:set:title:", "Empty value", "Пустое значение");
    expectBoth("inspector:set:title:{a} b:1",
               "Enter a single value: close the quotes and brackets, and put spaces only inside "
               "quotes",
               "Значение должно быть одним: закройте кавычки и скобки, а пробелы пишите только в "
               "кавычках");
    expectBoth("inspector:set:on:yes", "Expected true or false", "Ожидается true или false");
    expectBoth("inspector:set:fit:zz", "Expected one of: o1, o2, o3, o4, o5, o6, o7, o8…",
               "Ожидается одно из: o1, o2, o3, o4, o5, o6, o7, o8…");

    // The order of these last two checks matters: with an element selected but no session
    // attached, the edit fails for want of a preview.
    session.detach();
    expectBoth("inspector:set:padding:16", "The preview is not open — there is nothing to edit",
               "Превью не открыто — править нечем");
    // The session is still detached here, yet the message is about the selection, so a missing
    // element is reported ahead of a missing preview.
    selection.reset();
    expectBoth("inspector:unset:padding", "No element is selected", "Элемент не выделен");
}

TEST_F(InspectorActionTest, PreviewShowsTheEditWithoutWritingIt)
{
    document = QStringLiteral("Box");
    EXPECT_TRUE(handle(QStringLiteral("inspector:preview:padding:20")));
    // The edit reaches the session with commit false, so the fixture stores the result apart from
    // the document.
    EXPECT_EQ(transient, QStringLiteral("Box padding:20"));
    EXPECT_EQ(document, QStringLiteral("Box"));
}

TEST_F(InspectorActionTest, EditsNeedASelectedElementButToggleChainAndClearDoNot)
{
    selection.reset();
    document = QStringLiteral("Box");
    for (const char* action : {"inspector:set:padding:1", "inspector:preview:padding:1",
                               "inspector:unset:padding", "inspector:insert:a:padding"}) {
        // Cleared on every pass; otherwise the message from the previous action would satisfy the
        // check.
        session.clearError();
        EXPECT_TRUE(handle(s(action)));
        EXPECT_EQ(session.error(), QStringLiteral("No element is selected")) << action;
    }
    // The loop leaves an error behind, so there is something to clear. Neither this action nor the
    // toggle refers to an element, which is why both work without a selection.
    EXPECT_TRUE(handle(QStringLiteral("inspector:clear-error")));
    EXPECT_EQ(session.error(), QString());
    EXPECT_TRUE(handle(QStringLiteral("inspector:toggle:layout")));
    EXPECT_EQ(toggled, QStringList{QStringLiteral("layout")});
    EXPECT_EQ(document, QStringLiteral("Box"));
}

TEST_F(InspectorActionTest, ChainSelectsALinkByItsDecimalIndex)
{
    // Index 0 is the selected Box and index 1 the Column around it. Each link carries its own id,
    // so `c` can be selected although the published nodes hold only `n1`.
    const std::vector<SelectionChainLink> chain{
        {QStringLiteral("Box"), {QStringLiteral("main.quorl"), 2, 2, {}, {}}, QStringLiteral("n1")},
        {QStringLiteral("Column"),
         {QStringLiteral("main.quorl"), 1, 0, {}, {}},
         QStringLiteral("c")}};
    selection.publish(QStringLiteral("live"), selection.nodes(), QStringLiteral("n1"), chain);
    // `two` is not a decimal number: the action still counts as handled, but the index stays at 0.
    EXPECT_TRUE(handle(QStringLiteral("inspector:chain:two")));
    EXPECT_EQ(selection.chainIndex(), 0);
    EXPECT_TRUE(handle(QStringLiteral("inspector:chain:1")));
    EXPECT_EQ(selection.selectedId(), QStringLiteral("c"));
}

TEST_F(InspectorActionTest, AnEditOnABoardCarriesItsArtboard)
{
    // Starts with a text no command carries, so that a callback that never ran would show up in
    // the first check.
    std::optional<QString> artboard = QStringLiteral("unset");
    // Takes the place of the fixture's callbacks; this one only notes the artboard and applies
    // nothing.
    session.attach(
        [&](std::shared_ptr<const EditCommand> command, bool) -> Task<std::optional<QString>> {
            artboard = command->artboardId();
            co_return std::nullopt;
        },
        [](QString) -> Task<std::optional<QString>> { co_return std::nullopt; });
    handle(QStringLiteral("inspector:set:padding:1"));
    EXPECT_EQ(artboard, QStringLiteral("live"));
    // An empty board id must reach the command as no artboard at all, not as an artboard with an
    // empty name.
    selection.publish(QString(), selection.nodes(), QStringLiteral("n1"));
    handle(QStringLiteral("inspector:set:padding:2"));
    EXPECT_EQ(artboard, std::nullopt) << "the guest's own selection edits the main preview";
}

// ---- Typing

TEST(InspectorParamTypes, DescriptorsAreFoundThroughObjectParameters)
{
    const std::shared_ptr<const BuilderRegistry> registry = boxRegistry();
    const QString box = QStringLiteral("Box");
    EXPECT_EQ(paramDescriptorFor(registry.get(), box, {QStringLiteral("title")})->hostType,
              QStringLiteral("String"))
        << "the positional descriptor of the same name is skipped";
    EXPECT_EQ(
        paramDescriptorFor(registry.get(), box, {QStringLiteral("#style"), QStringLiteral("size")})
            ->hostType,
        QStringLiteral("double?"));
    // `title` is a String without nested fields, so a path that goes below it finds nothing; a
    // missing registry gives the same empty answer.
    EXPECT_EQ(
        paramDescriptorFor(registry.get(), box, {QStringLiteral("#title"), QStringLiteral("x")}),
        std::nullopt);
    EXPECT_EQ(paramDescriptorFor(nullptr, box, {QStringLiteral("title")}), std::nullopt);
    // The two fields are `color` and `size`. The leading # marks a block property in the source
    // and plays no part in matching the name.
    EXPECT_EQ(paramFieldsFor(registry.get(), box, {QStringLiteral("#style")})->size(), 2u);
    EXPECT_EQ(paramFieldsFor(registry.get(), QStringLiteral("Other"), {QStringLiteral("style")}),
              std::nullopt);
}

TEST(InspectorParamTypes, FieldTypes)
{
    const std::shared_ptr<const BuilderRegistry> registry = boxRegistry();
    // Dereferences the lookup's result, so it may only be called with names that Box declares.
    auto typeOf = [&](const char* name) {
        return fieldTypeFor(registry.get(),
                            *paramDescriptorFor(registry.get(), QStringLiteral("Box"), {s(name)}));
    };
    EXPECT_EQ(typeOf("padding"), InspectorFieldType::number);
    EXPECT_EQ(typeOf("on"), InspectorFieldType::boolean);
    // `fit` is declared as a String, but its list of allowed values decides the type.
    EXPECT_EQ(typeOf("fit"), InspectorFieldType::enumeration);
    EXPECT_EQ(typeOf("title"), InspectorFieldType::text);
    EXPECT_EQ(typeOf("shade"), InspectorFieldType::colour);
    // The values passed beside the descriptor are enough for an enumeration, though the descriptor
    // itself has none.
    EXPECT_EQ(fieldTypeOf(param("x", "String"), {QStringLiteral("a")}),
              InspectorFieldType::enumeration);
}

// Gives the parsing test an engine scope and a logger; the plain tests around it get by without
// them.
class InspectorDescriptorTypes : public EngineTest {};

TEST_F(InspectorDescriptorTypes, FieldsAreTypedFromAVocabularyReadFromDescriptors)
{
    // Unlike boxRegistry, this vocabulary is parsed from source text. `fill` has two colour
    // variants, one with a named `color` parameter and one with an unnamed argument, and both give
    // their type only through `access`.
    Result<std::shared_ptr<BuilderRegistry>> registry =
        BuilderRegistry::fromQuorl(QStringLiteral("Builder \"Card\"\n"
                                                  "  Argument hostType:\"String\"\n"
                                                  "  Param \"gap\" hostType:\"double?\"\n"
                                                  "  Param \"src\" hostType:\"String\" alias:0\n"
                                                  "  Param \"fill\" hostType:\"Fill\"\n"
                                                  "    Variant \"QuorlParams\"\n"
                                                  "      Param \"color\" access:\"getColor\"\n"
                                                  "    Variant \"solid\"\n"
                                                  "      Argument access:\"getColor\"\n"));
    ASSERT_TRUE(registry.has_value());
    const BuilderRegistry* vocabulary = registry->get();
    auto typeOf = [&](const char* name) {
        return fieldTypeFor(vocabulary,
                            *paramDescriptorFor(vocabulary, QStringLiteral("Card"), {s(name)}));
    };
    EXPECT_EQ(typeOf("gap"), InspectorFieldType::number);
    EXPECT_EQ(typeOf("fill"), InspectorFieldType::colour) << "every variant field is a colour";
    EXPECT_EQ(paramDescriptorFor(vocabulary, QStringLiteral("Card"), {s("src")})->alias, 0);
    // The unnamed argument of Card is no named parameter, so asking for it as `arg0` finds
    // nothing.
    EXPECT_EQ(paramDescriptorFor(vocabulary, QStringLiteral("Card"), {s("arg0")}), std::nullopt);
}

// The field type decides whether quotes are dropped: text and colours lose them, while a quoted
// value in a number field is shown as written. `$name` has no quotes to lose and passes through
// unchanged.
TEST(InspectorParamTypes, DisplayShowsTextAndColoursUnquoted)
{
    EXPECT_EQ(displayParamValue(QStringLiteral("\"hi\""), InspectorFieldType::text),
              QStringLiteral("hi"));
    EXPECT_EQ(displayParamValue(QStringLiteral("\"#FF0000\""), InspectorFieldType::colour),
              QStringLiteral("#FF0000"));
    EXPECT_EQ(displayParamValue(QStringLiteral("\"x\""), InspectorFieldType::number),
              QStringLiteral("\"x\""));
    EXPECT_EQ(displayParamValue(QStringLiteral("$name"), InspectorFieldType::text),
              QStringLiteral("$name"));
}

} // namespace
} // namespace quorl
