/*
 * Checks the transcript parser by turning its events into text and comparing them with expected
 * lines. parseLive() feeds the lines of one table row to a single parser, so tool-use ids already
 * told, a pending command and the known skills and servers carry over within a row and start
 * afresh in the next. The replay tests hand a whole transcript to parseSidechannelJsonlForReplay()
 * instead, which also reports the person's messages. The last of them compares a recorded
 * transcript with a golden list of events.
 */
#include "agent_cli/cli_transcript_parser.h"

#include "agent_cli/cli_prompt_builder.h"
#include "base/json.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// As strings, a whole list of events compares in one EXPECT_EQ and is printed readably when it
// differs.
QStringList describeAll(const std::vector<CliTranscriptEvent>& events)
{
    QStringList lines;
    for (const CliTranscriptEvent& event : events)
        lines << describeTranscriptEvent(event);
    return lines;
}

// Parses the lines one after another with one parser, as a tailer does, then flushes.
QStringList parseLive(const QStringList& lines, bool flush = false)
{
    // One parser and one event list serve all lines: what a line leaves behind in the parser
    // shapes the events of later lines, and the events stay in the order of the lines.
    CliTranscriptParser parser;
    std::vector<CliTranscriptEvent> events;
    for (const QString& line : lines)
        parser.parseLine(line, events);
    // A command record waits for its output, so one at the very end shows up only when it is
    // flushed. Without the flag the caller sees what a tailer has at that moment.
    if (flush)
        parser.flushPendingCommand(events);
    return describeAll(events);
}

// All three arguments are raw JSON. A stop reason therefore brings its own quotes, as in
// "\"end_turn\"", and the extra text must begin with a comma because it goes straight after the
// type field.
QString assistant(const char* content, const QString& stopReason = QStringLiteral("null"),
                  const QString& extra = {})
{
    // One arg() call with all three values fills the places in a single pass, so a percent sign
    // with a digit inside the content is not taken for another place.
    return QStringLiteral(R"({"type":"assistant"%3,"message":{"model":"claude-x","content":%1,)"
                          R"("stop_reason":%2}})")
        .arg(QString::fromUtf8(content), stopReason, extra);
}

// Takes the content as a JSON value: either a string with its quotes or a list of blocks, the two
// forms a user message comes in here.
QString userText(const QString& jsonText)
{
    return QStringLiteral(R"({"type":"user","message":{"role":"user","content":%1}})")
        .arg(jsonText);
}
QString userText(const char* jsonText)
{
    return userText(QString::fromUtf8(jsonText));
}

// Each row checks a rule on a fresh parser. Several rules need more than one line to show: the
// tool use "t1" arrives twice and is told once, while a tool use without an id cannot be
// recognised again and is told both times. Skills and servers add up, so the third attachment,
// which names no server, still repeats the full snapshot with review, deploy and quorl-editor. The
// number 3 and the second "quorl-editor" among the added names leave no trace.
TEST(CliTranscriptParserTest, LinesGiveTheirEvents)
{
    // One situation: the lines go in together, and the events are everything that must come out,
    // so an event too many fails the row as much as a missing one.
    struct Case {
        const char* name;
        // Complete transcript lines in the order they arrive. In the /compact row, the caveat
        // gives nothing, the command record waits, and the output completes it: "compact" gains
        // its slash, the blank arguments count as none, and the line break at the end of the
        // output is trimmed.
        QStringList lines;
        // Order counts here too. A finished task output reports the subagent before the tool
        // result that carried it, and a pending command comes out before the text of the assistant
        // line that pushed it out.
        QStringList events;
        // Set where the last line is a command record whose output never comes.
        bool flush = false;
    };
    // Sent twice in one row, first with the stop reason "tool_use" and then with none. Neither
    // line ends the turn, so no usage event is expected from them.
    const char* toolUse =
        R"([{"type":"tool_use","id":"t1","name":"mcp__quorl-editor__read","input":{"path":"a"}}])";
    // Two kinds of odd input differ. A wrong type inside a block or in the stop reason turns the
    // whole line into one raw event: the text "first" is not reported, because the block after it
    // holds the number 12. A message, content or attachment that is itself of another shape gives
    // nothing at all. In a tool result the unknown block is kept as JSON text after "see", and of
    // the two images only the first, "AAA", is kept. A result without content reads "null".
    const Case cases[] = {
        {"not JSON and not an object",
         {QStringLiteral("not json"), QStringLiteral("[1,2]")},
         {QStringLiteral(R"(raw "not json")"), QStringLiteral(R"(raw "[1,2]")")}},
        {"text and thinking blocks in order, empty ones skipped",
         {assistant(
             R"([{"type":"thinking","thinking":"hmm"},{"type":"text","text":" Hi "},{"type":"text","text":""},{"type":"image"}])")},
         {QStringLiteral("thinking-start"), QStringLiteral(R"(thinking "hmm")"),
          QStringLiteral(R"(text " Hi ")")}},
        {"a repeated tool-use id is told once, a tool use without id every time",
         {assistant(toolUse, QStringLiteral(R"("tool_use")")), assistant(toolUse),
          assistant(R"([{"type":"tool_use","name":"Bash"}])"),
          assistant(R"([{"type":"tool_use","name":"Bash"}])")},
         {QStringLiteral(R"(tool-use "t1" "mcp__quorl-editor__read" {"path":"a"})"),
          QStringLiteral(R"(tool-use "" "Bash" null)"),
          QStringLiteral(R"(tool-use "" "Bash" null)")}},
        {"a tool input of any shape passes as written",
         {assistant(R"([{"type":"tool_use","id":"t2","name":"X","input":[1,"a",{"b":null}]}])")},
         {QStringLiteral(R"(tool-use "t2" "X" [1,"a",{"b":null}])")}},
        {"plan exit",
         {assistant(
              R"([{"type":"tool_use","id":"p","name":"ExitPlanMode","input":{"plan":"# Do"}}])"),
          assistant(R"([{"type":"tool_use","id":"q","name":"ExitPlanMode","input":{"plan":3}}])")},
         {QStringLiteral(R"(plan-exited "p" "# Do")"), QStringLiteral(R"(plan-exited "q" "")")}},
        {"end of turn with and without usage; a tool stop ends nothing",
         {assistant(R"([])", QStringLiteral(R"("end_turn")")),
          QStringLiteral(R"({"type":"assistant","message":{"model":"m","content":[],)"
                         R"("stop_reason":"max_tokens","usage":{"output_tokens":5}}})"),
          assistant(R"([])", QStringLiteral(R"("tool_use")"))},
         {QStringLiteral(R"(usage "end_turn" model "claude-x" null)"),
          QStringLiteral(R"(usage "max_tokens" model "m" {"output_tokens":5})")}},
        {"a synthetic API error gives its first non-blank text, trimmed, and the usage",
         {assistant(R"([{"type":"text","text":"  "},{"type":"text","text":" API Error: 500 "}])",
                    QStringLiteral(R"("stop_sequence")"),
                    QStringLiteral(R"(,"isApiErrorMessage":true)"))
              .replace(QStringLiteral("claude-x"), QStringLiteral("<synthetic>")),
          assistant(R"([{"type":"text","text":"No response requested."}])")
              .replace(QStringLiteral("claude-x"), QStringLiteral("<synthetic>"))},
         {QStringLiteral(R"(error "API Error: 500")"),
          QStringLiteral(R"(usage "stop_sequence" model "<synthetic>" null)")}},
        {"tool results: text, list with image, absent content, error flag",
         {userText(
             R"([{"type":"tool_result","tool_use_id":"t1","content":"done"},{"type":"tool_result","tool_use_id":"t2","is_error":true,"content":[{"type":"text","text":"see"},{"type":"image","source":{"data":"AAA","media_type":"image/png"}},{"type":"image","source":{"data":"BBB","media_type":"image/png"}},{"type":"other"}]},{"type":"tool_result","tool_use_id":"t3"},{"type":"text","text":"ignored"}])")},
         {QStringLiteral(R"(tool-result "t1" "done")"),
          QStringLiteral(
              R"(tool-result "t2" "see\n{\"type\":\"other\"}" error image "image/png" "AAA")"),
          QStringLiteral(R"(tool-result "t3" "null")")}},
        {"an image without a source object carries data and mimeType itself",
         {userText(
             R"([{"type":"tool_result","tool_use_id":"t","content":[{"type":"image","data":"CCC","mimeType":"image/jpeg"}]}])")},
         {QStringLiteral(R"(tool-result "t" "" image "image/jpeg" "CCC")")}},
        {"a finished task output comes before its tool result; a running one gives nothing",
         {userText(
             R"([{"type":"tool_result","tool_use_id":"k","content":"<task_id> a1 </task_id><status>failed</status>"},{"type":"tool_result","tool_use_id":"r","content":"<task_id>a2</task_id><status>running</status>"}])")},
         {QStringLiteral(R"(subagent-finished "a1" failed)"),
          QStringLiteral(R"(tool-result "k" "<task_id> a1 </task_id><status>failed</status>")"),
          QStringLiteral(R"(tool-result "r" "<task_id>a2</task_id><status>running</status>")")}},
        {"task notifications: every id with one status; no status counts as failed",
         {userText(
              R"("<task-notification><task-id>x</task-id><task-id>y</task-id><status>completed</status></task-notification>")"),
          userText(R"("<task-notification><task-id>z</task-id></task-notification>")")},
         {QStringLiteral(R"(subagent-finished "x")"), QStringLiteral(R"(subagent-finished "y")"),
          QStringLiteral(R"(subagent-finished "z" failed)")}},
        {"/compact: a command record then its output give one local command",
         {userText(R"("<local-command-caveat>Caveat</local-command-caveat>")"),
          userText(R"("<command-name>compact</command-name><command-args> </command-args>")"),
          userText(R"("<local-command-stdout>Compacted\n</local-command-stdout>")")},
         {QStringLiteral(R"(local-command "/compact" args none output "Compacted")")}},
        {"two command records in a row give the first without output; an assistant line flushes",
         {userText(R"("<command-name>/model</command-name><command-args>opus</command-args>")"),
          userText(R"("<command-name>/cost</command-name>")"),
          assistant(R"([{"type":"text","text":"ok"}])")},
         {QStringLiteral(R"(local-command "/model" args "opus" output none)"),
          QStringLiteral(R"(local-command "/cost" args none output none)"),
          QStringLiteral(R"(text "ok")")}},
        {"an output with nothing pending gives nothing; the end flushes a pending command",
         {userText(R"("<local-command-stdout>stray</local-command-stdout>")"),
          userText(R"("<command-name>clear</command-name>")")},
         {QStringLiteral(R"(local-command "/clear" args none output none)")},
         true},
        {"skills and MCP servers accumulate into status snapshots",
         {QStringLiteral(
              R"({"type":"attachment","attachment":{"type":"skill_listing","content":"- review: Reviews code\nnot a skill\n- : empty\n  - deploy:x"}})"),
          QStringLiteral(
              R"({"type":"attachment","attachment":{"type":"mcp_instructions_delta","addedNames":["quorl-editor",3,"quorl-editor"]}})"),
          QStringLiteral(R"({"type":"attachment","attachment":{"type":"mcp_instructions_delta"}})"),
          QStringLiteral(
              R"({"type":"attachment","attachment":{"type":"deferred_tools_delta","addedNames":["A"]}})"),
          QStringLiteral(
              R"({"type":"attachment","attachment":{"type":"queued_command","prompt":"<task-notification><task-id>q</task-id><status>completed</status></task-notification>"}})")},
         {QStringLiteral(R"(status "attachment" skills [review, deploy] mcp [])"),
          QStringLiteral(
              R"(status "attachment" skills [review, deploy] mcp [quorl-editor=connected])"),
          QStringLiteral(
              R"(status "attachment" skills [review, deploy] mcp [quorl-editor=connected])"),
          QStringLiteral(R"(subagent-finished "q")")}},
        {"titles, system lines and unknown types",
         {QStringLiteral(R"({"type":"ai-title","title":"Fix the header"})"),
          QStringLiteral(R"({"type":"ai-title","title":""})"),
          QStringLiteral(R"({"type":"system","content":"x"})"),
          QStringLiteral(R"({"type":"file-history-snapshot"})"), QStringLiteral(R"({"type":7})")},
         {QStringLiteral(R"(title "Fix the header")")}},
        {"live tailing never reports the person's messages",
         {userText(R"("Hello")"), userText(R"([{"type":"text","text":"Hi"}])")},
         {}},
        {"fields of unexpected types make a raw line, and the next line still parses",
         {assistant(R"([{"type":"text","text":"first"},{"type":"text","text":12}])"),
          assistant(R"([{"type":"text","text":"after"}])"), assistant(R"([])", QStringLiteral("5")),
          userText(R"([{"type":"tool_result","tool_use_id":"t","is_error":"yes"}])")},
         {QStringLiteral(
              R"(raw (unexpected shape) "{\"type\":\"assistant\",\"message\":{\"model\":\"claude-x\",\"content\":[{\"type\":\"text\",\"text\":\"first\"},{\"type\":\"text\",\"text\":12}],\"stop_reason\":null}}")"),
          QStringLiteral(R"(text "after")"),
          QStringLiteral(
              R"(raw (unexpected shape) "{\"type\":\"assistant\",\"message\":{\"model\":\"claude-x\",\"content\":[],\"stop_reason\":5}}")"),
          QStringLiteral(
              R"(raw (unexpected shape) "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"type\":\"tool_result\",\"tool_use_id\":\"t\",\"is_error\":\"yes\"}]}}")")}},
        {"messages of the wrong shape give nothing",
         {QStringLiteral(R"({"type":"assistant","message":"x"})"),
          QStringLiteral(R"({"type":"assistant","message":{"content":{}}})"),
          QStringLiteral(R"({"type":"user","message":[]})"),
          QStringLiteral(R"({"type":"user","message":{"content":7}})"),
          QStringLiteral(R"({"type":"attachment","attachment":"x"})")},
         {}},
    };
    for (const Case& c : cases) {
        // The failing EXPECT_EQ has the same position for each row, so the trace is what names the
        // row.
        SCOPED_TRACE(c.name);
        // The message runs the lines again, which is possible because parseLive() makes a new
        // parser for each call; gtest evaluates it only after a mismatch.
        EXPECT_EQ(parseLive(c.lines, c.flush), c.events)
            << parseLive(c.lines, c.flush).join(u'\n').toStdString();
    }
}

// Covers what only the replay does: it reports the person's messages, splits the text into lines
// itself, and gives out a command still pending at the end without a separate flush.
TEST(CliTranscriptParserTest, ReplayReportsThePersonsMessagesWithoutTheEditorContext)
{
    // The marker starts the context the editor adds to a prompt. The expected event is just "Make
    // it blue", so the marker and the active file after it must both be cut off.
    const QString prompt =
        CliPromptBuilder::build(std::nullopt, false, QStringLiteral("Make it blue")) +
        cliContextBlockMarker + QStringLiteral("\nActive file: a.quorl");
    // Mixes a CRLF, a lone carriage return, empty lines and a line of spaces, all of which must
    // separate lines or be skipped. The prompt holds a line break of its own, so it is
    // JSON-encoded to stay on one line. The three text blocks become "one\ntwo", with the empty
    // one left out.
    const QString text =
        userText(encodeJson(Value(prompt)).value()) + u"\r\n" +
        assistant(R"([{"type":"text","text":"Done"}])", QStringLiteral(R"("end_turn")")) + u"\r" +
        userText(
            R"([{"type":"text","text":"one"},{"type":"text","text":""},{"type":"text","text":"two"}])") +
        u"\n\n   \n" + userText(R"("<command-name>/cost</command-name>")");
    EXPECT_EQ(
        describeAll(parseSidechannelJsonlForReplay(text)),
        (QStringList{QStringLiteral(R"(user "Make it blue")"), QStringLiteral(R"(text "Done")"),
                     QStringLiteral(R"(usage "end_turn" model "claude-x" null)"),
                     QStringLiteral(R"(user "one\ntwo")"),
                     QStringLiteral(R"(local-command "/cost" args none output none)")}));
}

// A transcript the pinned CLI wrote for a prompt answered by the fake model service: its
// bookkeeping lines (attachments it announces, snapshots, request records) pass as nothing but
// the announced servers; the answer's text and its end of turn come through.
TEST(CliTranscriptParserTest, ThePinnedCliTranscriptReplays)
{
    // RECORDED_SCREENS must be a string literal, since the path is joined from adjacent literals
    // at compile time.
    QFile file(QStringLiteral(RECORDED_SCREENS "/2.1.358/transcript.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList events =
        describeAll(parseSidechannelJsonlForReplay(QString::fromUtf8(file.readAll())));
    QFile golden(QStringLiteral(RECORDED_SCREENS "/2.1.358/transcript.events"));
    // With QUORL_UPDATE_GOLDENS=1 the golden file is rewritten from the current events and the
    // test returns without comparing anything. A second run without the variable does the
    // comparison.
    if (qEnvironmentVariable("QUORL_UPDATE_GOLDENS") == u"1") {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        // join() puts line breaks only between events, so the last one is added by hand. The
        // comparison below adds the same one; the two must change together.
        golden.write(events.join(u'\n').toUtf8() + '\n');
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(events.join(u'\n') + u'\n', QString::fromUtf8(golden.readAll()));
}

} // namespace
} // namespace quorl
