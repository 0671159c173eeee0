/*
 * Pins the exact text that editor context adds to a prompt, and the way back from a stored prompt
 * to what the user wrote. The render table fixes each context line by itself; the build checks
 * then put that text behind the user's words. The context key and the quoted launch command are
 * checked separately.
 */
#include "agent_cli/cli_prompt_builder.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QString heading = QStringLiteral(
    "The user attached their current editor context (authoritative — prefer it over guessing; use "
    "MCP tools only to fetch more detail):");

TEST(CliPromptBuilderTest, RenderTable)
{
    AgentMessageContext onlyDiagnostics;
    onlyDiagnostics.diagnostics = QStringList{QStringLiteral("a.quorl:3 unknown element")};

    AgentMessageContext sameFile;
    // The trailing spaces and newline are there to be trimmed: the fenced block must end right
    // after `Text x`.
    sameFile.codeSelection =
        CodeSelectionContext{QStringLiteral("a.quorl"), 2, 4, QStringLiteral("Text x  \n")};
    sameFile.activeTabPath = QStringLiteral("a.quorl");
    AgentMessageContext otherFile = sameFile;
    // A tab line is rendered only when the active tab differs from the selection's file; in
    // `sameFile` it would repeat the path.
    otherFile.activeTabPath = QStringLiteral("b.quorl");
    // Whitespace alone counts as no text, so the location stays but the fenced block disappears.
    otherFile.codeSelection->text = QStringLiteral("   ");

    AgentMessageContext noFile;
    noFile.previewSelection = PreviewSelectionContext{};
    noFile.previewSelection->name = QStringLiteral("Button");
    AgentMessageContext noLine = noFile;
    // With a file but no line the location still has both parts, with `?` in place of the number.
    noLine.previewSelection->file = QStringLiteral("main.quorl");

    struct Case {
        const char* name;
        AgentMessageContext context;
        QString rendered;
    } const cases[] = {
        {"only diagnostics", onlyDiagnostics,
         heading +
             QStringLiteral("\n- Analyzer diagnostics for the open file (static analysis — "
                            "real defects even when the preview looks fine; a null read "
                            "renders as EMPTY, not as an error):\n  - a.quorl:3 unknown element")},
        {"a code selection in the active file", sameFile,
         heading + QStringLiteral("\n- Code selection: a.quorl:2-4\n  ```\nText x\n  ```")},
        {"a code selection in another file, blank text", otherFile,
         heading + QStringLiteral("\n- Code selection: a.quorl:2-4\n- Active editor tab: b.quorl")},
        {"a preview selection without a file", noFile,
         heading + QStringLiteral("\n- Selected in live preview: Button")},
        {"with a file but no line", noLine,
         heading + QStringLiteral("\n- Selected in live preview: Button (main.quorl:?)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CliPromptBuilder::renderContext(c.context), c.rendered) << c.name;

    // Reuses the first row of the table, so the diagnostics case has to stay first.
    EXPECT_EQ(CliPromptBuilder::build(onlyDiagnostics, true, QStringLiteral("hi")),
              QStringLiteral("hi\n---\n[QUORL editor context]\n") + cases[0].rendered);
    EXPECT_EQ(CliPromptBuilder::build(onlyDiagnostics, false, QStringLiteral("hi")),
              QStringLiteral("hi"));
    // An empty context adds neither separator nor heading, even when the flag is true.
    EXPECT_EQ(CliPromptBuilder::build(AgentMessageContext{}, true, QStringLiteral("hi")),
              QStringLiteral("hi"));
}

TEST(CliPromptBuilderTest, ContextKeyLeavesDiagnosticsAndSelectedTextOut)
{
    AgentMessageContext context;
    context.diagnostics = QStringList{QStringLiteral("one")};
    const QString key = cliContextKey(context);
    EXPECT_FALSE(key.isEmpty());
    // Pins the layout of the key: the twelve marks are there although only the diagnostics are
    // filled in.
    EXPECT_EQ(key.count(QChar(0x00A6)), 12);
    context.diagnostics = QStringList{QStringLiteral("two")};
    EXPECT_EQ(cliContextKey(context), key);
    context.activeTabPath = QStringLiteral("x.quorl");
    EXPECT_NE(cliContextKey(context), key);
    // No context and an empty context give the same empty key, while a context with only
    // diagnostics gives a non-empty one.
    EXPECT_EQ(cliContextKey(std::nullopt), QString());
    EXPECT_EQ(cliContextKey(AgentMessageContext{}), QString());
}

TEST(CliPromptBuilderTest, StripAppendedContext)
{
    // Everything from the first context separator on is cut, whichever of the two headings follows
    // it, so repeated blocks go in one step.
    EXPECT_EQ(CliPromptBuilder::stripAppendedContext(
                  QStringLiteral("ask\n---\nOpen files context\nx\n---\n[QUORL editor context]\na"
                                 "\n---\n[QUORL editor context]\nb")),
              QStringLiteral("ask"));
    EXPECT_EQ(CliPromptBuilder::stripAppendedContext(QStringLiteral(
                  "<pasted_content id=\"1\">\nline one\nline two\n</pasted_content>")),
              QStringLiteral("line one\nline two"));
    EXPECT_EQ(CliPromptBuilder::stripAppendedContext(QStringLiteral("plain")),
              QStringLiteral("plain"));
}

TEST(CliPromptBuilderTest, LaunchCommandIsShellQuoted)
{
    // A single quote inside the path closes the quoted part, adds an escaped quote and opens a new
    // part: `a'b` becomes `'a'\''b'`.
    EXPECT_EQ(launchEditorCommand(QStringLiteral("/p/a'b"), QStringLiteral("/opt/quorl")),
              QStringLiteral("'/opt/quorl' --open '/p/a'\\''b'"));
}

} // namespace
} // namespace quorl
