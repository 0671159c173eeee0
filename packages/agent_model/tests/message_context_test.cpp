/*
 * Checks when the context sent with an agent message counts as empty, what survives dismissing its
 * chips, and how its preview parts are read from loosely typed JSON. The reading tests turn text
 * into a Value with contextJson, hand it to one of the static readers, then compare parsed fields
 * or the description built from them. Two policies stand side by side: the selection reader
 * reports an error for a wrongly typed name, text or source field, while the preview source and
 * film readers treat such a value as absent.
 */
#include "agent_model/agent_message_context.h"

#include "base/json.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Text that does not decode is recorded as a non-fatal failure, and a default Value goes back so
// that the calling test can still run on.
Value contextJson(const char* text)
{
    Result<Value> value = decodeJsonUtf8(QByteArray(text));
    EXPECT_TRUE(value) << text;
    return value ? *value : Value();
}

TEST(AgentMessageContext, OnlyRealContextCounts)
{
    // A locale travels with the message but says nothing about the work at hand, so on its own it
    // leaves the context empty.
    AgentMessageContext locale;
    locale.locale = QStringLiteral("ru");
    EXPECT_TRUE(locale.isEmpty());

    AgentMessageContext attachment;
    attachment.attachments = std::vector<AttachmentRef>{{QStringLiteral("a.png"), {}}};
    EXPECT_TRUE(attachment.isNotEmpty());

    AgentMessageContext workspace;
    workspace.workspace =
        WorkspaceContext{QStringLiteral("brandkit"), {}, {u"Default font: Inter"_qs}};
    EXPECT_FALSE(workspace.isEmpty());

    // Being set is not enough: a null path, an empty list and a workspace holding nothing beyond
    // its first field still add up to an empty context. The workspace case above differs by one
    // list entry, and that entry alone tips the result.
    AgentMessageContext blanks;
    blanks.activeTabPath = QString();
    blanks.previewErrors = QStringList();
    blanks.workspace = WorkspaceContext{QStringLiteral("brandkit"), {}, {}};
    EXPECT_TRUE(blanks.isEmpty());
}

TEST(AgentMessageContext, DismissingChipsKeepsWhatIsNotAChip)
{
    AgentMessageContext context;
    context.locale = QStringLiteral("en");
    context.activeTabPath = QStringLiteral("quorl/main.quorl");
    context.codeSelection = CodeSelectionContext{QStringLiteral("quorl/main.quorl"), 1, 2, {}};
    context.previewSelection = PreviewSelectionContext{QStringLiteral("Text"), {}, {}, {}, {}, {}};
    context.previewSource = PreviewSourceContext{QStringLiteral("main"), {}, {}, {}};
    context.workspace = WorkspaceContext{QStringLiteral("brandkit"), QStringLiteral("Kit"), {}};
    context.previewErrors = QStringList{QStringLiteral("overflow")};
    context.diagnostics = QStringList{QStringLiteral("unknown element")};
    context.attachments = std::vector<AttachmentRef>{{QStringLiteral("a.png"), {}}};

    // The five flags match the five dismissible parts asserted next. Errors, diagnostics,
    // attachments and locale have no flag and must come through unchanged.
    AgentMessageContext rest = context.without({true, true, true, true, true});
    EXPECT_FALSE(rest.activeTabPath || rest.codeSelection || rest.previewSelection ||
                 rest.previewSource || rest.workspace);
    EXPECT_EQ(rest.locale, QStringLiteral("en"));
    EXPECT_EQ(rest.previewErrors, context.previewErrors);
    EXPECT_EQ(rest.diagnostics, context.diagnostics);
    EXPECT_EQ(rest.attachments, context.attachments);

    // The new attachment list replaces the old one instead of being appended, which is why b.pdf
    // is at the front; the other parts carry over.
    AgentMessageContext other = context.copyWith({{QStringLiteral("b.pdf"), {}}});
    EXPECT_EQ(other.attachments->front().path, QStringLiteral("b.pdf"));
    EXPECT_EQ(other.activeTabPath, context.activeTabPath);
}

TEST(PreviewSelectionContext, ReadsTheInspectorsSelection)
{
    Result<std::optional<PreviewSelectionContext>> full =
        PreviewSelectionContext::fromInspectState(contextJson(
            R"({"name":"Text","text":"  Hello  ","source":{"file":"quorl/main.quorl","line":12.9,"column":4,"endLine":13,"endColumn":1},
                   "chain":[{"name":"Text","file":"quorl/main.quorl","line":12},"skipped",{"file":"quorl/card.quorl"},{"name":"Page","file":"quorl/main.quorl"}]})"));
    // Two layers are checked before the double dereference: the read succeeded, and it found a
    // selection.
    ASSERT_TRUE(full && *full);
    const PreviewSelectionContext& selection = **full;
    EXPECT_EQ(selection.name, QStringLiteral("Text"));
    EXPECT_EQ(selection.text, QStringLiteral("Hello"));
    EXPECT_EQ(selection.file, QStringLiteral("quorl/main.quorl"));
    EXPECT_EQ(selection.line, 12);
    EXPECT_EQ(selection.column, 4);
    ASSERT_EQ(selection.chain.size(), 3u);
    // The first frame is the selected element itself, so "inside" starts from the second. A frame
    // without a name is shown as "element", and a missing line as "?".
    EXPECT_EQ(
        selection.detailLines(),
        (QStringList{u"text: \"Hello\""_qs,
                     u"inside: element (quorl/card.quorl:?) ← Page (quorl/main.quorl:?)"_qs}));

    Result<std::optional<PreviewSelectionContext>> nameOnly =
        PreviewSelectionContext::fromInspectState(contextJson(R"({"name":"Row","text":"   "})"));
    ASSERT_TRUE(nameOnly && *nameOnly);
    EXPECT_FALSE((*nameOnly)->file || (*nameOnly)->line || (*nameOnly)->column);
    EXPECT_FALSE((*nameOnly)->text) << "blank text is absent";
    EXPECT_TRUE((*nameOnly)->detailLines().isEmpty());

    // An empty source object is enough to make a selection, with "element" standing in for the
    // absent name.
    Result<std::optional<PreviewSelectionContext>> sourceOnly =
        PreviewSelectionContext::fromInspectState(
            contextJson(R"({"source":{},"chain":[{"name":"A"},{"name":"B"}]})"));
    ASSERT_TRUE(sourceOnly && *sourceOnly);
    EXPECT_EQ((*sourceOnly)->name, QStringLiteral("element"));
    EXPECT_EQ((*sourceOnly)->detailLines(), QStringList{u"inside: B"_qs})
        << "two frames name only the second";

    // The star unwraps the Result, so these lines expect a successful read that found no
    // selection, not an error. Text without a name or source does not identify anything.
    EXPECT_FALSE(*PreviewSelectionContext::fromInspectState(contextJson(R"({"text":"x"})")));
    EXPECT_FALSE(*PreviewSelectionContext::fromInspectState(Value()));
}

TEST(PreviewSelectionContext, WrongKindsAreTheCallersError)
{
    // Each entry has exactly one field of the wrong kind, so a failure can be traced to that
    // field. Even "12" as a string is refused as a line number.
    const char* wrong[] = {
        R"({"name":3})",
        R"({"name":"A","text":true})",
        R"({"name":"A","source":{"file":1}})",
        R"({"name":"A","source":{"line":"12"}})",
        R"({"name":"A","source":{"column":[]}})",
    };
    for (const char* json : wrong) {
        auto result = PreviewSelectionContext::fromInspectState(contextJson(json));
        ASSERT_FALSE(result) << json;
        EXPECT_EQ(result.error().kind, QStringLiteral("context.selection"));
    }
}

TEST(PreviewSourceContext, DescribesWhatThePreviewRenders)
{
    // The rows pin the fallbacks. Landscape "yes" is not a true flag and is dropped. With a film,
    // the rounded size (389.6 becomes 390) takes the place of the preset. A playing film gives its
    // length but not its position. A whole duration prints as 12s, a fractional one as 12.50s. A
    // film whose duration is a string is ignored, and a size alone gives no description.
    const struct {
        const char* state;
        std::optional<QString> description;
    } cases[] = {
        {R"({"source":"main","preset":"iPhone 15","landscape":true})",
         u"main · iPhone 15 (landscape)"_qs},
        {R"({"preset":"iPhone 15","landscape":"yes"})", u"iPhone 15"_qs},
        {R"({"source":"scene","preset":"iPhone 15","width":389.6,"height":844,"film":{"at":3,"duration":12}})",
         u"scene · film 390×844, stands at 3.00s of 12s"_qs},
        {R"({"film":{"at":1,"duration":12.5,"playing":true}})", u"film playing, 12.50s long"_qs},
        {R"({"width":390,"height":844,"film":{"at":1,"duration":"12"}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewSourceContext::fromPreviewState(contextJson(c.state)).describe(),
                  c.description)
            << c.state;
}

TEST(PreviewFilmMoment, ReadsOnlyNumbersAndATrueFlag)
{
    // Without a duration, or when the value is a list, there is no moment at all. A "playing" of
    // the wrong kind is milder: the moment exists and the flag stays false.
    EXPECT_FALSE(PreviewFilmMoment::fromMap(contextJson(R"({"at":1})")));
    EXPECT_FALSE(PreviewFilmMoment::fromMap(contextJson(R"([1,2])")));
    EXPECT_FALSE(
        PreviewFilmMoment::fromMap(contextJson(R"({"at":1,"duration":2,"playing":"true"})"))
            ->playing);
    EXPECT_EQ(PreviewFilmMoment::fromMap(contextJson(R"({"at":3,"duration":12})"))->describe(),
              u"stands at 3.00s of 12s"_qs);
}

} // namespace
} // namespace quorl
