// What each thin tool answers for given arguments and a given handler answer.

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine_host/bytes_value.h"
#include "mcp_test_support.h"
#include "mcp_tools/capture_tools.h"
#include "mcp_tools/project_tools.h"
#include "mcp_tools/tool_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::jsonText;
using testing::resultIsError;
using testing::resultText;

// One call and the reply it should give. The JSON members are bare pointers that own nothing, so a
// QByteArray built for a long argument or answer has to stay alive until the loop over the table
// is done.
struct ReplyCase {
    const char* tool;
    const char* args;
    // The handler's answer as JSON; nullptr: it answers nothing.
    const char* answer;
    QString text;
    bool isError;
};

// Runs tools through a ToolRegistry bound to a temporary project directory. A test either leaves
// the handler slots empty or fills them with bindAll; check then compares the reply with the row's
// text and error flag. The bound handlers write what they were given into calls, lastArgs and
// asked.
class ToolRepliesTest : public ::testing::Test {
protected:
    // Fills every slot with a handler that records its call and gives `answer`.
    void bindAll(std::optional<Value> answer)
    {
        ToolHandlers& h = registry.handlers();
        // Serves the tools that share one slot per family, so the name says which operation is
        // meant. These lambdas are coroutines that read this and answer from the lambda object,
        // not from their own frame, so a slot must stay bound until its task is finished; run
        // awaits the task before it returns.
        const ToolOpHandler op = [this, answer](QString name,
                                                Value args) -> Task<std::optional<Value>> {
            calls.append(name);
            lastArgs = args;
            co_return answer;
        };
        const ToolArgsHandler withArgs = [this, answer](Value args) -> Task<std::optional<Value>> {
            calls.append(u"args"_qs);
            lastArgs = args;
            co_return answer;
        };
        const ToolQueryHandler query = [this, answer]() -> Task<std::optional<Value>> {
            calls.append(u"query"_qs);
            co_return answer;
        };
        // Slots not assigned in this function keep what they held. In a fresh fixture that is
        // nothing, which is why quorl_select_element and quorl_set_panel still answer "not
        // available" in the Inspection rows.
        h.browserControl = h.gitControl = h.projectControl = h.previewControl = h.editorNav = op;
        h.getActiveEditor = h.inspectState = h.clearHighlight = h.runtimeLens = query;
        h.records = h.setData = h.setState = h.highlightElement = withArgs;
        h.seek = h.exportFilm = h.previewComponent = withArgs;
        h.enterSelectMode = [this](bool enabled) {
            calls.append(enabled ? u"select:on"_qs : u"select:off"_qs);
        };
        // Reports true and keeps the questions in the form the tool passes on; a later call
        // replaces the earlier list.
        h.askUser = [this](const std::vector<AskQuestion>& questions) {
            asked = questions;
            return true;
        };
    }

    Value run(const char* tool, const char* args)
    {
        auto calling = registry.call(QString::fromUtf8(tool), json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << tool;
        return result.value_or(Value());
    }

    void check(const ReplyCase& c)
    {
        calls.clear();
        // A null answer gives a bound handler that returns nullopt, which differs from an empty
        // slot. For quorl_get_preview_state the first reads "No preview connected.", the second
        // "Preview not available."
        bindAll(c.answer ? std::optional(json(c.answer)) : std::nullopt);
        const Value result = run(c.tool, c.args);
        EXPECT_EQ(resultText(result), c.text) << c.tool << " " << c.args;
        EXPECT_EQ(resultIsError(result), c.isError) << c.tool << " " << c.args;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("tools")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir project;
    ToolRegistry registry{project.path()};
    QStringList calls;
    Value lastArgs;
    std::vector<AskQuestion> asked;
};

TEST_F(ToolRepliesTest, EmptySlotsAnswerEachFamilysOwnText)
{
    // bindAll is not called here, so the slots are as the registry made them. The arguments are
    // valid where a tool needs some, for example a path for quorl_open_tab, so that the missing
    // slot and not the input decides the text. quorl_screenshot_editor gives its error as JSON
    // text instead of the markdown form.
    const ReplyCase cases[] = {
        {"quorl_get_preview_state", "{}", nullptr, u"**Error:** Preview not available."_qs, true},
        {"quorl_browser_scroll", "{}", nullptr,
         u"**Error:** Browser not available in this editor."_qs, true},
        {"quorl_get_project", "{}", nullptr, u"**Error:** Project control not available."_qs, true},
        {"quorl_git_status", "{}", nullptr,
         u"**Error:** Git is not available — no editor is bound to these tools."_qs, true},
        {"quorl_open_tab", "{\"path\":\"a.quorl\"}", nullptr,
         u"**Error:** Editor not available."_qs, true},
        {"quorl_get_active_editor", "{}", nullptr, u"**Error:** Editor not available."_qs, true},
        {"quorl_inspect_state", "{}", nullptr, u"**Error:** Inspector backend not available."_qs,
         true},
        {"quorl_records", "{}", nullptr,
         u"**Error:** Record store not available (no editor preview connected)."_qs, true},
        {"quorl_highlight_element", "{\"id\":\"a\"}", nullptr,
         u"**Error:** Live preview not available."_qs, true},
        {"quorl_seek", "{\"at\":1}", nullptr,
         u"**Error:** No film preview to move — open a motion project."_qs, true},
        {"quorl_ask_user", "{\"question\":\"Which?\"}", nullptr,
         u"**Error:** No chat is attached — there is nobody to ask. Decide without asking, or "
         u"say what you need."_qs,
         true},
        {"quorl_screenshot_editor", "{}", nullptr,
         u"{\"error\":\"Editor capture not available in this context.\"}"_qs, true},
        {"quorl_motion_check", "{\"from\":0,\"to\":1}", nullptr,
         u"**Error:** No live preview — open the scene and start the preview to measure it."_qs,
         true},
    };
    // Goes through run and not check, because check would fill the slots first.
    for (const ReplyCase& c : cases) {
        const Value result = run(c.tool, c.args);
        EXPECT_EQ(resultText(result), c.text) << c.tool;
        EXPECT_EQ(resultIsError(result), c.isError) << c.tool;
    }
}

TEST_F(ToolRepliesTest, EditorNavigation)
{
    // quorl_focus_tab wants a path with something in it or a whole-number index: 0 is accepted,
    // while 1.5 and a path of two spaces both end in the usage text. quorl_goto_line reports the
    // line asked for, 40, though the handler answers 7. For quorl_get_active_editor the number in
    // "Open files (1)" is the length of the list; an empty list reads "none", and so does a null
    // active file.
    const ReplyCase cases[] = {
        {"quorl_open_tab", "{\"path\":\"b.quorl\",\"line\":12}", "{}",
         u"✓ Opened `b.quorl` at line 12"_qs, false},
        {"quorl_open_tab", "{\"path\":\"b.quorl\"}", "{}", u"✓ Opened `b.quorl`"_qs, false},
        {"quorl_open_tab", "{\"path\":\"x.quorl\"}", "{\"error\":\"file not found: x.quorl\"}",
         u"**Error:** file not found: x.quorl"_qs, true},
        {"quorl_open_tab", "{\"path\":\"b.quorl\"}", nullptr, u"**Error:** No editor connected."_qs,
         true},
        {"quorl_focus_tab", "{\"index\":0}", "{}", u"✓ Focused tab"_qs, false},
        {"quorl_focus_tab", "{\"index\":1.5}", "{}",
         u"**Error:** quorl_focus_tab needs `path` OR `index` (one of them).\n\n**Usage:** "
         u"`quorl_focus_tab` — `{path:\"quorl/main.quorl\"}` | `{index:0}`"_qs,
         true},
        {"quorl_focus_tab", "{\"path\":\"  \"}", "{}",
         u"**Error:** quorl_focus_tab needs `path` OR `index` (one of them).\n\n**Usage:** "
         u"`quorl_focus_tab` — `{path:\"quorl/main.quorl\"}` | `{index:0}`"_qs,
         true},
        {"quorl_close_tab", "{}", "{}", u"✓ Closed tab"_qs, false},
        {"quorl_goto_line", "{\"line\":40}", "{\"line\":7}", u"✓ Cursor → line 40"_qs, false},
        {"quorl_set_code_selection", "{\"startLine\":1,\"endLine\":2}", "{}", u"✓ Selection set"_qs,
         false},
        {"quorl_get_active_editor", "{}", "{\"activeFile\":null,\"openFiles\":[\"a.quorl\"]}",
         u"**Active file:** none\n\n## Open files (1)\n- `a.quorl`"_qs, false},
        {"quorl_get_active_editor", "{}",
         "{\"activeFile\":{\"path\":\"a.quorl\",\"content\":\"Text\",\"cursor\":{\"line\":3,"
         "\"column\":0},\"selection\":{\"startLine\":1,\"startColumn\":0,\"endLine\":1,"
         "\"endColumn\":4,\"text\":\"Text\"}},\"openFiles\":[]}",
         u"## Active file\n`a.quorl` — cursor 3:0\n\n### Selection\n1:0…1:4\n```quorl\nText\n```"
         u"\n\n### Content\n```quorl\nText\n```\n\n**Open files:** none"_qs,
         false},
    };
    for (const ReplyCase& c : cases)
        check(c);
}

TEST_F(ToolRepliesTest, PreviewControl)
{
    // Where the handler answers with a value, that one is shown: "Pixel" is asked for and "Pixel
    // 8" comes back. The errors are counted and joined, while an empty warnings list adds no line.
    // In valid the 3 is skipped because only strings are listed. An answer with busy set is a
    // request to wait, not an error, so its flag stays off although ok is false.
    const ReplyCase cases[] = {
        {"quorl_get_preview_state", "{}", "{\"source\":\"Active tab\"}", u"Source: Active tab"_qs,
         false},
        {"quorl_get_preview_state", "{}",
         "{\"source\":\"web\",\"preset\":\"iPhone 15\",\"errors\":[\"a\",\"b\"],\"warnings\":[]}",
         u"Source: web\nDevice: iPhone 15\n**Render errors (2):** a · b"_qs, false},
        {"quorl_get_preview_state", "{}", nullptr, u"**Error:** No preview connected."_qs, true},
        {"quorl_set_preview_device", "{\"preset\":\"Pixel\"}", "{\"preset\":\"Pixel 8\"}",
         u"✓ Preview device → Pixel 8"_qs, false},
        {"quorl_set_preview_source", "{\"source\":\"site\"}",
         "{\"error\":\"unknown configuration\",\"valid\":[\"Active tab\",3,\"site-web\"]}",
         u"**Error:** unknown configuration\n\nValid values: `Active tab`, `site-web`\n\n"
         u"**Usage:** `quorl_set_preview_source` — `{source:\"Active tab\"}` | "
         u"`{source:\"<configuration name from quorl_get_project>\"}`"_qs,
         true},
        {"quorl_restart_preview", "{}", "{\"ok\":false,\"busy\":true}",
         u"⏳ Preview is already (re)loading — wait for it to finish, then retry if needed."_qs,
         false},
        {"quorl_restart_preview", "{}", "{\"ok\":true}", u"✓ Preview engine restarted"_qs, false},
    };
    for (const ReplyCase& c : cases)
        check(c);
}

TEST_F(ToolRepliesTest, Browser)
{
    // Page text is cut at 20000 characters. This one sits on the limit and passes whole; the next
    // has 20001, so its reply is the first 20000 plus a note that 1 was left out.
    QString exact(20'000, u'x');
    const QString over = exact + u"y";
    const QByteArray exactAnswer = "{\"text\":\"" + exact.toUtf8() + "\"}";
    const QByteArray overAnswer = "{\"text\":\"" + over.toUtf8() + "\"}";
    // A url of blanks counts as missing, and preview:true takes its place. A size given as a
    // string is refused: "844" makes the whole resize fail although the width is fine. A null
    // answer here means that the editor has a browser but no session, hence the hint to open one
    // first. Text under png is not image data, so the screenshot row ends in an error.
    const ReplyCase cases[] = {
        {"quorl_browser_open", "{\"url\":\"   \"}", "{}",
         u"**Error:** `url` is required — or `preview:true` for the project's own site.\n\n"
         u"**Usage:** `quorl_browser_open` — `{url, width?, height?}` | "
         u"`{preview:true, width?, height?}`"_qs,
         true},
        {"quorl_browser_open", "{\"preview\":true}",
         "{\"title\":\"Shop\",\"url\":\"http://127.0.0.1:5/\",\"documentHeight\":2000,\"width\":"
         "1280,\"height\":900}",
         u"Page: Shop — http://127.0.0.1:5/\nViewport: 1280×900, document height: 2000px"_qs,
         false},
        {"quorl_browser_resize", "{\"width\":390,\"height\":\"844\"}", "{}",
         u"**Error:** `width` and `height` are required.\n\n**Usage:** `quorl_browser_resize` — "
         u"`{width, height}`"_qs,
         true},
        {"quorl_browser_scroll", "{}", nullptr,
         u"**Error:** No browser session — call `quorl_browser_open {url}` first."_qs, true},
        {"quorl_browser_scroll", "{\"toBottom\":true}",
         "{\"scrollY\":1100,\"documentHeight\":2000,\"viewportHeight\":900}",
         u"Scrolled to y=1100px; document height 2000px, viewport 900px."_qs, false},
        {"quorl_browser_click", "{\"selector\":\"a\"}",
         "{\"url\":\"http://x/b\",\"documentHeight\":10}",
         u"Clicked. Now at http://x/b; document 10px."_qs, false},
        {"quorl_browser_text", "{}", exactAnswer.constData(), exact, false},
        {"quorl_browser_text", "{}", overAnswer.constData(), exact + u"…(+1 characters)", false},
        {"quorl_browser_close", "{}", "{\"closed\":true}", u"Closed."_qs, false},
        {"quorl_browser_navigate", "{\"url\":\"x\"}", "{\"error\":\"refused\"}",
         u"**Error:** refused"_qs, true},
        {"quorl_browser_screenshot", "{}", "{\"png\":\"not bytes\"}",
         u"**Error:** The browser returned no image."_qs, true},
    };
    for (const ReplyCase& c : cases)
        check(c);
}

TEST_F(ToolRepliesTest, BrowserScreenshotIsAnImage)
{
    // Fills the slots, then replaces the browser one, since the JSON answers of a ReplyCase cannot
    // hold raw bytes.
    bindAll(std::nullopt);
    registry.handlers().browserControl = [](QString, Value) -> Task<std::optional<Value>> {
        Value answer = Value::map();
        // The escape ends after 89 because "P" is no hex digit, which leaves the four bytes 89 50
        // 4E 47. In base64 they are "iVBORw==", with two "=" because four bytes leave one over
        // after a group of three.
        answer.toMap()->insert(Value(u"png"), bytesValue(QByteArray("\x89PNG")));
        co_return answer;
    };
    const Value result = run("quorl_browser_screenshot", "{}");
    EXPECT_EQ(jsonText(result), u"{\"content\":[{\"type\":\"image\",\"data\":\"iVBORw==\","
                                u"\"mimeType\":\"image/png\"}],\"isError\":false}");
}

// A pending consent is an ordinary reply: its text goes out as it stands, without the error flag.
// An answer with error is flagged, and for no answer at all the reply names the operation, here
// pull.
TEST_F(ToolRepliesTest, Git)
{
    // Counts are shown when they are numbers above zero: ahead 2 appears, behind 0 and ahead "2"
    // do not. The state is left out when it is "clean". A "|" in a path is escaped to keep the
    // table's columns. One file is "1 file", none is "0 files", and with an empty sha the reply is
    // bare. A push that names no remote is reported as origin/main, whereas the pull shows just
    // the remote it was given.
    const ReplyCase cases[] = {
        {"quorl_git_status", "{}",
         "{\"branch\":\"main\",\"upstream\":\"origin/main\",\"ahead\":2,\"behind\":0,\"state\":"
         "\"clean\",\"changes\":[]}",
         u"## Git\n\nOn `main` · tracking `origin/main` · 2 ahead\n\nNothing to commit — the "
         u"working tree is clean."_qs,
         false},
        {"quorl_git_status", "{}",
         "{\"branch\":\"dev\",\"ahead\":\"2\",\"state\":\"merging\",\"changes\":[{\"status\":"
         "\"M\",\"path\":\"a|b\"}]}",
         u"## Git\n\nOn `dev` · state: merging\n\n| status | path |\n| --- | --- |\n| M | "
         u"`a\\|b` |"_qs,
         false},
        {"quorl_git_log", "{}", "{\"commits\":[]}", u"## Log (0)\n\nNo commits yet."_qs, false},
        {"quorl_git_log", "{}",
         "{\"commits\":[{\"sha\":\"abc\",\"message\":\"Fix\",\"author\":\"Ann\",\"date\":\"d\"}]}",
         u"## Log (1)\n\n- `abc` Fix — Ann d"_qs, false},
        {"quorl_git_commit", "{}", "{\"sha\":\"abc\",\"files\":1}",
         u"✓ Committed `abc` (1 file)"_qs, false},
        {"quorl_git_commit", "{}", "{\"sha\":\"abc\",\"files\":0}",
         u"✓ Committed `abc` (0 files)"_qs, false},
        {"quorl_git_commit", "{}", "{\"sha\":\"\"}", u"✓ Committed"_qs, false},
        {"quorl_git_branch", "{}", "{\"current\":\"dev\",\"created\":false}", u"✓ On `dev`"_qs,
         false},
        {"quorl_git_branch", "{}", "{\"current\":\"dev\",\"branches\":[\"dev\",\"main\"]}",
         u"## Branches (2)\n\n- `dev` — current\n- `main`"_qs, false},
        {"quorl_git_remote", "{}", "{\"remotes\":[]}",
         u"## Remotes (0)\n\nNo remotes — this repository has nowhere to push yet."_qs, false},
        {"quorl_git_push", "{}", "{\"branch\":\"main\"}", u"✓ Pushed `origin/main`"_qs, false},
        {"quorl_git_pull", "{}", "{\"remote\":\"up\"}", u"✓ Pulled `up`"_qs, false},
        {"quorl_git_clone", "{}", "{\"root\":\"/p/x\"}",
         u"✓ Cloned into `/p/x` — open it with `quorl_open_project`"_qs, false},
        {"quorl_git_push", "{}", "{\"consent\":\"pending\",\"text\":\"Asking the person.\"}",
         u"Asking the person."_qs, false},
        {"quorl_git_push", "{}", "{\"error\":\"refused\"}", u"**Error:** refused"_qs, true},
        {"quorl_git_pull", "{}", nullptr, u"**Error:** Git `pull` returned nothing."_qs, true},
    };
    for (const ReplyCase& c : cases)
        check(c);
}

TEST_F(ToolRepliesTest, Projects)
{
    // In quorl_find_projects an empty path gives way to the cloud id "r1", the domains and the git
    // remote share the last column, and a project without a state leaves that cell blank. A
    // configuration without entry likewise keeps an empty cell, so the columns stay aligned.
    // previewReady false on an opened project is a remark and not an error.
    const ReplyCase cases[] = {
        {"quorl_get_project", "{}", "{}", u"## Project\n\nNo project is currently open."_qs, false},
        {"quorl_get_project", "{}",
         "{\"root\":\"/p\",\"projectName\":\"Shop\",\"isProject\":false,\"note\":\"no manifest\","
         "\"previewReady\":true}",
         u"## Project\n\n- **name:** `Shop`\n- **path:** `/p`\n- no manifest\n- "
         u"**previewReady:** true"_qs,
         false},
        {"quorl_get_project", "{}",
         "{\"root\":\"/p\",\"isProject\":true,\"entry\":\"main.quorl\",\"brandKit\":{\"uid\":"
         "\"k1\"},\"configurations\":[{\"name\":\"app\",\"target\":\"web\"}]}",
         u"## Project\n\n- **path:** `/p`\n- **entry:** `main.quorl`\n- **brandKit:** `k1` — "
         u"its macros are available; see quorl_list_macros\n\n**Configurations**\n| name | "
         u"target | entry |\n| --- | --- | --- |\n| app | web |  |"_qs,
         false},
        {"quorl_open_project", "{}", "{\"consent\":\"pending\",\"text\":\"Waiting.\"}",
         u"Waiting."_qs, false},
        {"quorl_open_project", "{}", "{\"root\":\"/p\",\"previewReady\":false}",
         u"✓ Opened project `/p` — preview not ready yet"_qs, false},
        {"quorl_create_project", "{}", "{\"root\":\"/p\",\"planWritten\":true}",
         u"✓ Created project `/p` (plan written to PLAN.md)"_qs, false},
        {"quorl_download_project", "{}", "{}", u"✓ Downloaded project"_qs, false},
        {"quorl_list_macros", "{}", "{\"root\":\"/p\",\"macros\":[]}",
         u"## Macros (0)\n\nNo macros are defined or imported by the entry file."_qs, false},
        {"quorl_list_macros", "{}",
         "{\"root\":\"/p\",\"macros\":[{\"source\":\"ui\",\"usage\":\"$Card\",\"params\":[\"a\","
         "\"b\"]}]}",
         u"## Macros (1)\n\n| source | usage | params |\n| --- | --- | --- |\n| ui | `$Card` | "
         u"a, b |"_qs,
         false},
        {"quorl_find_projects", "{}",
         "{\"projects\":[{\"label\":\"Shop\",\"kinds\":[\"app\",\"site\"],\"path\":\"\","
         "\"remoteProjectId\":\"r1\",\"domains\":[\"shop.test\"],\"gitRemote\":\"git@x\"}]}",
         u"## Projects (1)\n\n| name | kind | state | path or cloud id | known by |\n| --- | --- "
         u"| --- | --- | --- |\n| Shop | app, site |  | `r1` | shop.test git@x |"_qs,
         false},
        {"quorl_list_templates", "{}", "{\"templates\":[]}",
         u"## Templates (0)\n\nNo templates available."_qs, false},
        {"quorl_get_project", "{}", nullptr, u"**Error:** Project control returned no result."_qs,
         true},
    };
    for (const ReplyCase& c : cases)
        check(c);
}

TEST_F(ToolRepliesTest, TemplateReplies)
{
    // Two of these names do not reach the listing: template.json and .quorl/state.json are absent
    // from the expected files, and the others come out sorted. The project.json also has a
    // configuration that is a bare 3, which is dropped, and a size under settings, which comes out
    // as frameSize 390 by 844.
    const TemplateFiles files{{u"template.json"_qs, u"{\"name\":\"Shop\"}"_qs},
                              {u"project.json"_qs,
                               u"{\"entry\":\"main.quorl\",\"configurations\":[{\"name\":\"app\","
                               u"\"target\":\"web\",\"settings\":{\"size\":[390,844]}},3]}"_qs},
                              {u"main.quorl"_qs, u"Text \"hi\""_qs},
                              {u".quorl/state.json"_qs, u"{}"_qs},
                              {u"data/a.png"_qs, u"png"_qs}};
    const Value details = templateDetails(u"shop"_qs, files);
    EXPECT_EQ(jsonText(details),
              u"{\"id\":\"shop\",\"name\":\"Shop\",\"description\":null,\"entry\":\"main.quorl\","
              u"\"files\":[\"data/a.png\",\"main.quorl\",\"project.json\"],\"configurations\":[{"
              u"\"name\":\"app\",\"target\":\"web\",\"kind\":null,\"frameSize\":[390,844]}],"
              u"\"entrySource\":\"Text \\\"hi\\\"\"}");
    const Value reply = templateReply(u"shop"_qs, files, {});
    // The same details as markdown. The configuration has no kind and reads "app for web"; the
    // null description adds no line.
    EXPECT_EQ(projectMarkdown(u"list_templates"_qs, reply),
              u"## Template `shop` — Shop\n\nEntry: `main.quorl`\n\n## Configurations\n\n- `app` — "
              u"app for web, frame 390×844\n\n## Files\n\n- `data/a.png`\n- `main.quorl`\n- "
              u"`project.json`\n\n## Entry source\n\n```quorl\nText \"hi\"\n```");

    // An empty file set means the id matched nothing. The names are sorted for the message, c, a,
    // b becoming a, b, c; without names it points to the listing call instead.
    EXPECT_EQ(jsonText(templateReply(u"nope"_qs, {}, {u"c"_qs, u"a"_qs, u"b"_qs})),
              u"{\"error\":\"There is no template `nope`. Templates: `a`, `b`, `c`.\"}");
    EXPECT_EQ(jsonText(templateReply(u"nope"_qs, {}, {})),
              u"{\"error\":\"There is no template `nope`. Call `quorl_list_templates` without "
              u"`id` for the list.\"}");
    // The text is valid JSON but an array, and a project.json that is no map throws instead of
    // giving half-filled details.
    EXPECT_THROW((void)templateDetails(u"x"_qs, {{u"project.json"_qs, u"[1]"_qs}}), ToolError);
}

// quorl_inspect_state prints the Variables heading even for an empty answer, while Storage appears
// when the answer has some; the selection's chain is not printed. quorl_runtime_lens passes the
// answer on as JSON text.
TEST_F(ToolRepliesTest, Inspection)
{
    // A blank collection is as good as none for read, and without an action quorl_records lists
    // the collections even when one is named. An explicit null is a value that quorl_set_data
    // accepts. quorl_set_state asks for 2 and reports the 2.5 that came back.
    // quorl_highlight_element fills gaps step by step: without a name it shows the id, with a
    // width alone the height reads 0, and without any geometry the brackets go away.
    const ReplyCase cases[] = {
        {"quorl_inspect_state", "{}", "{}", u"## Variables (0)\n_None._\n\n**Selection:** none"_qs,
         false},
        {"quorl_inspect_state", "{}",
         "{\"variables\":[{\"name\":\"count\",\"id\":\"v1\",\"value\":3}],\"storage\":[{\"key\":"
         "\"k\",\"value\":\"x\"}],\"selection\":{\"name\":\"Text\",\"id\":\"t1\",\"source\":{"
         "\"file\":\"a.quorl\",\"line\":4,\"column\":2},\"width\":100,\"chain\":[{\"name\":"
         "\"Text\"}]}}",
         u"## Variables (1)\n- `count` (id `v1`) = `3`\n\n## Storage (1)\n- `k` = `x`\n\n"
         u"**Selection:** Text (id t1) — source a.quorl:4:2 — width 100"_qs,
         false},
        {"quorl_inspect_state", "{}", nullptr,
         u"**Error:** No editor connected or request timed out."_qs, true},
        {"quorl_records", "{\"action\":\"read\",\"collection\":\"  \"}", "{}",
         u"**Error:** `read` needs a `collection`."_qs, true},
        {"quorl_records", "{\"collection\":\"orders\"}", "{\"collections\":[]}",
         u"## Record store (0 collections)\n\n_Nothing stored yet._ Either the app has not "
         u"written anything, or it is using `Storage` rather than `Records`."_qs,
         false},
        {"quorl_records", "{\"action\":\"fill\",\"collection\":\"orders\"}", "{}",
         u"**Error:** `fill` needs a non-empty `records` array."_qs, true},
        {"quorl_records", "{\"action\":\"read\",\"collection\":\"orders\"}",
         "{\"records\":[{\"id\":1,\"name\":\"a\"}]}",
         u"## `orders` — 1 record(s)\n\n```quorl\n{id: 1, name: a}\n```"_qs, false},
        {"quorl_set_data", "{\"path\":\"data/strings/en.arb\",\"key\":\"k\",\"value\":null}", "{}",
         u"✓ Set `k` in `data/strings/en.arb`"_qs, false},
        {"quorl_set_state", "{\"kind\":\"variable\",\"target\":\"v1\",\"value\":2}",
         "{\"value\":2.5}", u"✓ State `v1` = `2.5`"_qs, false},
        {"quorl_highlight_element", "{\"id\":\"a\"}",
         "{\"name\":\"Card\",\"id\":\"a\",\"left\":1,\"top\":2,\"width\":3,\"height\":4}",
         u"✓ Highlighted `Card` (id `a`, 1,2 3×4)"_qs, false},
        {"quorl_highlight_element", "{\"id\":\"a\"}", "{\"width\":3}",
         u"✓ Highlighted `a` (3×0)"_qs, false},
        {"quorl_highlight_element", "{\"id\":\"a\"}", "{}", u"✓ Highlighted `a`"_qs, false},
        {"quorl_highlight_element", "{\"id\":\"a\"}", "{\"error\":\"gone\"}", u"**Error:** gone"_qs,
         true},
        {"quorl_enter_select_mode", "{\"enabled\":false}", "{}", u"✓ Select mode off"_qs, false},
        {"quorl_select_element", "{\"line\":3}", "{}",
         u"**Error:** Inspector backend not available."_qs, true},
        {"quorl_set_panel", "{\"id\":\"chat\",\"action\":\"show\"}", "{}",
         u"**Error:** Editor not available."_qs, true},
        {"quorl_runtime_lens", "{}", "{\"elements\":[1]}", u"{\"elements\":[1]}"_qs, false},
    };
    for (const ReplyCase& c : cases)
        check(c);
}

TEST_F(ToolRepliesTest, CapturesSeekAndExport)
{
    // Gives the row with "widgets/card" a file to point at: the folder quorl and the ending are
    // left off in the argument. That row expects the handler's own "no site", so the call has to
    // get past the argument checks.
    ASSERT_TRUE(QDir(project.path()).mkpath(u"quorl/widgets"_qs));
    QFile component(project.filePath(u"quorl/widgets/card.quorl"_qs));
    ASSERT_TRUE(component.open(QIODevice::WriteOnly));
    component.close();
    // Lies in the project but is never created, so the export rows that use it meet no existing
    // file.
    const QByteArray film = project.filePath(u"film.mp4"_qs).toUtf8();
    // Ends in .mp4 but holds plain text, to show that an existing file is judged by its content
    // before it may be replaced.
    QFile notAFilm(project.filePath(u"notes.mp4"_qs));
    ASSERT_TRUE(notAFilm.open(QIODevice::WriteOnly));
    notAFilm.write("my notes, not a film");
    notAFilm.close();
    const QByteArray overNotes =
        "{\"from\":0,\"to\":1,\"path\":\"" + project.filePath(u"notes.mp4"_qs).toUtf8() + "\"}";
    const QByteArray noFrames = "{\"from\":0,\"to\":1,\"fps\":0,\"path\":\"" + film + "\"}";
    const QByteArray notMp4 =
        "{\"from\":0,\"to\":1,\"path\":\"" + project.filePath(u"film.mov"_qs).toUtf8() + "\"}";
    const QByteArray exportArgs = "{\"from\":0,\"to\":2,\"path\":\"" + film + "\"}";
    // 200 seconds without fps come to 24001 frames, which is 200 × 120 + 1, and that is past the
    // limit of 18000.
    const QByteArray longExport = "{\"from\":0,\"to\":200,\"path\":\"" + film + "\"}";
    // The handler's position wins in quorl_seek: 12 is asked, 10 comes back, and the text says
    // where the scene ends; "1.5s" is read as a duration. The export with to before from also
    // names a path outside the project, yet the span is what gets reported, so that check comes
    // ahead of the one on the folder. /p/x.mp4 is refused because the project is the temporary
    // directory, not /p. quorl_render puts its error in the text with the flag off.
    const ReplyCase cases[] = {
        {"quorl_seek", "{\"at\":-1}", "{}",
         u"**Error:** `at` is required: seconds (20) or a duration (\"1500ms\")."_qs, true},
        {"quorl_seek", "{\"at\":\"1.5s\"}", "{\"at\":1.5,\"duration\":10}",
         u"✓ The preview stands on 1.5s. `quorl_screen` and a look at the preview now describe "
         u"it."_qs,
         false},
        {"quorl_seek", "{\"at\":12}", "{\"at\":10,\"duration\":10}",
         u"✓ The preview stands on 10s (asked 12s — the scene ends at 10s). `quorl_screen` and "
         u"a look at the preview now describe it."_qs,
         false},
        {"quorl_export", exportArgs.constData(),
         "{\"file\":\"/f.mp4\",\"frames\":61,\"fps\":30,\"width\":1280,\"height\":720,"
         "\"audioTracks\":2}",
         u"Wrote /f.mp4 — 61 frames from 0s to 2s at 30 fps, 1280×720. Audio: 2 sound(s) mixed "
         u"in."_qs,
         false},
        {"quorl_export", longExport.constData(), "{}",
         u"{\"error\":\"quorl_export: 24001 frames is past the 18000 this waits for — shorten "
         u"the span or lower `fps`.\"}"_qs,
         true},
        {"quorl_export", "{\"from\":0,\"to\":1,\"path\":\"film.mp4\"}", "{}",
         u"{\"error\":\"quorl_export: `path` must be absolute; \\\"film.mp4\\\" is not.\"}"_qs,
         true},
        {"quorl_export", "{\"from\":0,\"to\":1,\"path\":\"/etc/passwd.mp4\"}", "{}",
         u"{\"error\":\"quorl_export: `path` must lie in the project or in your videos "
         u"folder.\"}"_qs,
         true},
        {"quorl_export", overNotes.constData(), "{}",
         u"{\"error\":\"quorl_export: `path` names a file that is not an MP4; it is not "
         u"replaced.\"}"_qs,
         true},
        {"quorl_export", noFrames.constData(), "{}",
         u"{\"error\":\"quorl_export: `fps` must be between 1 and 120, not 0.0.\"}"_qs, true},
        {"quorl_export", notMp4.constData(), "{}",
         u"{\"error\":\"quorl_export: `path` must end in .mp4.\"}"_qs, true},
        {"quorl_export", "{\"from\":0,\"to\":1,\"path\":\"/p/x.mp4\"}", "{}",
         u"{\"error\":\"quorl_export: `path` must lie in the project or in your videos "
         u"folder.\"}"_qs,
         true},
        {"quorl_export", "{\"from\":2,\"to\":1,\"path\":\"/x.mp4\"}", "{}",
         u"{\"error\":\"quorl_export: `to` (1.0) is before `from` (2.0).\"}"_qs, true},
        {"quorl_preview_component", "{\"file\":\"../../etc/x\",\"macro\":\"Card\"}", "{}",
         u"**Error:** Say what to render: `file` + `macro` (with `args`/`body` as needed), or "
         u"`source`.\n\n**Usage:** `quorl_preview_component` — `{file, macro, args?, body?, "
         u"width?}` | `{source, width?}`"_qs,
         true},
        {"quorl_preview_component", "{\"file\":\"widgets/card\",\"macro\":\"$Card\"}",
         "{\"error\":\"no site\"}", u"**Error:** no site"_qs, true},
        {"quorl_render", "{}", "{}", u"{\"error\":\"Render backend not available.\"}"_qs, false},
    };
    for (const ReplyCase& c : cases)
        check(c);
}

TEST_F(ToolRepliesTest, ComposesAComponentPage)
{
    // The import path is the file without the leading quorl/ and the ending. A padding of 16 adds
    // a Padding level around the macro, and the arguments go on the macro's own line. No theme is
    // given, so there is no Theme line.
    EXPECT_EQ(composeComponentPage(u"size:2"_qs, {}, {}, u"quorl/widgets/card.quorl"_qs,
                                   u"$Card"_qs, {}, 16),
              u"import widgets/card\n\nColumn crossAxisAlignment:stretch\n  Padding\n    #padding "
              u"all 16\n    $Card size:2\n");
    // Here the theme wraps the page and moves everything below it one step in, while a padding of
    // 0 drops the Padding level. "Card" gains the "$" it lacked; "$Card" above did not get a
    // second one. The blank line at the end of the body is trimmed to one line break.
    EXPECT_EQ(
        composeComponentPage({}, {}, u"Text \"a\"\n\n"_qs, u"card"_qs, u"Card"_qs, u"dark"_qs, 0),
        u"import card\n\nTheme mode:\"dark\"\n  Column crossAxisAlignment:stretch\n    "
        u"$Card\n      Text \"a\"\n");
}

TEST_F(ToolRepliesTest, AskUser)
{
    bindAll(json("{}"));
    // A single question with options is the short form and becomes a list of one. The blank option
    // is dropped, which leaves two.
    const Value one = run("quorl_ask_user", "{\"question\":\"Colour?\",\"options\":[\"red\",\" \","
                                            "\"blue\"]}");
    EXPECT_TRUE(resultText(one).startsWith(u"On screen: the question. Say ONE short line"));
    EXPECT_TRUE(resultText(one).endsWith(u"and you continue from there."));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].options, QStringList({u"red"_qs, u"blue"_qs}));
    // Five entries go in and three are asked: the blank question and the bare string "x" are
    // skipped, and the number in the reply counts what is left.
    const Value three = run("quorl_ask_user", "{\"questions\":[{\"question\":\"a\"},{\"question\":"
                                              "\"b\"},{\"question\":\" \"},\"x\",{\"question\":"
                                              "\"c\"}]}");
    EXPECT_TRUE(resultText(three).startsWith(u"On screen: 3 questions. "));
    const Value none = run("quorl_ask_user", "{\"questions\":[]}");
    EXPECT_EQ(resultText(none), u"**Error:** At least one non-empty `question` is required.");
}

TEST_F(ToolRepliesTest, WrongArgumentTypesThrow)
{
    // The slot is bound, so the number given for path is what makes the call fail. The wrong type
    // comes out as a ToolError from the task, not as an error reply, which is why the test awaits
    // the task itself and does not use run.
    bindAll(json("{}"));
    auto calling = registry.call(u"quorl_set_data"_qs, json("{\"path\":3,\"key\":\"k\"}"));
    EXPECT_THROW((void)awaitTask(std::move(calling)), ToolError);
}

} // namespace
} // namespace quorl
