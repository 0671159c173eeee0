/*
 * Prepares folders so that CLI sessions started there know the editor, and reads or edits the
 * settings the CLI keeps for itself. installProjectMemory drives the project side: it picks a mode
 * from the files present, builds the rules text, merges the server configuration and settings, and
 * adds or removes the knowledge sub-agent. The builders and merge functions work on text alone,
 * and an absent result from a merge means there is nothing to write. Project and user rules go to
 * disk through one helper that skips unchanged files. The trust functions work on the CLI's own
 * record, looking a folder up by normalised path.
 */
#include "agent_cli/cli_workspace_files.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorl {

namespace {

// What the editor reads of a file the CLI or the person owns.
constexpr qint64 maxConfigBytes = 16 << 20;

// Relative to the workspace. Installing and removing the sub-agent both use it, so they act on the
// same file.
const QString knowledgeAgentPath = QStringLiteral(".claude/agents/quorl-knowledge.md");

// A failed read looks the same as a missing file, so callers cannot tell the two apart.
std::optional<QString> readOptional(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Result<QString> text = readTextFile(path, maxConfigBytes);
    if (!text)
        return std::nullopt;
    return *text;
}

// The text as a JSON object, or absent (not JSON, not an object). Blank text is an empty object.
std::optional<Value> objectFrom(const std::optional<QString>& text)
{
    // Absent text counts as blank, which lets a merge start a settings file that does not exist
    // yet.
    if (!text || text->trimmed().isEmpty())
        return Value::map();
    Result<Value> decoded = decodeJson(*text);
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    return *decoded;
}

// Both configuration merges and the model edit end their text this way, so files written by them
// share one layout.
QString prettyWithLineFeed(const Value& value)
{
    return encodeJson(value, JsonStyle::Pretty).value_or(QString()) + QLatin1Char('\n');
}

// Writes inside the workspace unless the file holds exactly that text already.
Result<void> put(const QString& workspace, const QString& relative, const QString& text)
{
    const std::optional<QString> existing = readOptional(workspace + QLatin1Char('/') + relative);
    // An absent file never equals a text, not even an empty one, so it is created. Skipping an
    // equal text leaves the file's modification time alone when the same installation runs again.
    if (existing == text)
        return {};
    return writeTextFileAtomicallyInside(workspace, relative, text);
}

// An empty list passes; a single item that is not text fails the whole list.
bool isTextList(const Value& value)
{
    if (!value.isList())
        return false;
    for (const Value& item : *value.toList()) {
        if (!item.isString())
            return false;
    }
    return true;
}

// The header holds a reference to the QUORL_MCP_TOKEN variable, written out literally, so the
// token itself does not land in the project's file. Whoever reads the file has to expand it from
// its environment.
Value editorServerEntry(const QString& address)
{
    Value entry = Value::map();
    entry.toMap()->insert(QStringLiteral("type"), QStringLiteral("sse"));
    entry.toMap()->insert(QStringLiteral("url"), address);
    Value headers = Value::map();
    headers.toMap()->insert(QStringLiteral("Authorization"),
                            QStringLiteral("Bearer ${QUORL_MCP_TOKEN}"));
    entry.toMap()->insert(QStringLiteral("headers"), headers);
    return entry;
}

// An unset variable and one set to nothing both come out empty, and the callers treat them alike
// through isEmpty().
QString environmentValue(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
}

} // namespace

// The order decides: a folder with both brandkit.json and project.json is a brand kit. An empty
// path, or a folder with neither file, gives "home".
QString cliWorkspaceMode(const QString& workspace)
{
    if (workspace.isEmpty())
        return QStringLiteral("home");
    if (QFileInfo::exists(workspace + QStringLiteral("/brandkit.json")))
        return QStringLiteral("brandkit");
    if (QFileInfo::exists(workspace + QStringLiteral("/project.json")))
        return QStringLiteral("app");
    return QStringLiteral("home");
}

// Three outcomes: without an address both fields stay empty and the file is to be left alone; an
// unusable file gives a note and no text; otherwise the full new text comes back. Other servers
// and other top-level keys are kept.
ProjectMcpConfigEdit mergeProjectMcpConfig(const std::optional<QString>& existing,
                                           const std::optional<QString>& address)
{
    if (!address)
        return {};
    Value document = Value::map();
    // A blank file is treated like a missing one and starts from an empty object, whereas text
    // that does not parse is refused, so a file with a typing slip is not replaced.
    if (existing && !existing->trimmed().isEmpty()) {
        Result<Value> decoded = decodeJson(*existing);
        if (!decoded)
            return {std::nullopt, QStringLiteral(".mcp.json is not JSON")};
        if (!decoded->isMap())
            return {std::nullopt, QStringLiteral(".mcp.json is not an object")};
        document = *decoded;
    }
    const MapRef& root = document.toMap();
    Value servers = Value::map();
    if (const Value* old = root->find(QStringLiteral("mcpServers"))) {
        if (!old->isMap())
            return {std::nullopt,
                    QStringLiteral(".mcp.json has an mcpServers of a shape we do not know")};
        servers = *old;
    }
    // Inserting under the fixed name replaces an earlier entry, so a changed address takes the
    // place of the old one instead of adding a second server.
    servers.toMap()->insert(cliEditorServerName, editorServerEntry(*address));
    // This drops a server entry of that name. The sub-agent called quorl-knowledge is a separate
    // thing, a file under .claude/agents.
    servers.toMap()->remove(QStringLiteral("quorl-knowledge"));
    root->insert(QStringLiteral("mcpServers"), servers);
    return {prettyWithLineFeed(document), std::nullopt};
}

// Adds names to enabledMcpjsonServers and returns the new text. Absent means that nothing should
// be written, either because the settings have an unexpected shape or because each name is already
// listed.
std::optional<QString> mergeEnabledMcpServers(const std::optional<QString>& existing,
                                              const QStringList& names)
{
    std::optional<Value> document = objectFrom(existing);
    if (!document)
        return std::nullopt;
    const MapRef& root = document->toMap();
    const Value enabled = root->value(QStringLiteral("enabledMcpjsonServers"));
    const Value disabled = root->value(QStringLiteral("disabledMcpjsonServers"));
    // A missing key is fine and counts as an empty list. A key of another shape stops the merge
    // before anything is changed.
    if ((!enabled.isNull() && !isTextList(enabled)) ||
        (!disabled.isNull() && !isTextList(disabled)))
        return std::nullopt;
    // Holds both lists, so that a server the person disabled is not enabled again. With enabled
    // ["a"], disabled ["b"] and names "b" and "c", the enabled list becomes ["a", "c"] and the
    // disabled one stays as it is.
    QStringList known;
    ValueList enabledList;
    if (enabled.isList())
        enabledList = *enabled.toList();
    for (const Value& name : enabledList)
        known << name.toString();
    if (disabled.isList()) {
        for (const Value& name : *disabled.toList())
            known << name.toString();
    }
    bool added = false;
    for (const QString& name : names) {
        if (!known.contains(name)) {
            enabledList.push_back(name);
            // Recording the name here keeps a repeat within names from being added twice.
            known << name;
            added = true;
        }
    }
    // Returning text here would reformat the person's settings for no change.
    if (!added)
        return std::nullopt;
    root->insert(QStringLiteral("enabledMcpjsonServers"), Value::list(std::move(enabledList)));
    return prettyWithLineFeed(*document);
}

// Inside single quotes a POSIX shell gives no character a special meaning, and a single quote
// itself cannot be escaped there. So each one closes the quoting, adds an escaped quote and opens
// it again: it's becomes 'it'\''s'. Empty text becomes '', which is still one argument.
QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The block between the "---" lines is front matter and has to open the file; the text after it is
// the sub-agent's prompt. The tools line limits the agent to the tools named there, so a tool
// mentioned in the prompt must be in the list as well.
QString knowledgeAgentFile()
{
    const QStringList tools{
        QStringLiteral("quorl_knowledge_begin"),  QStringLiteral("quorl_knowledge_outline"),
        QStringLiteral("quorl_knowledge_grep"),   QStringLiteral("quorl_knowledge_read"),
        QStringLiteral("quorl_knowledge_answer"), QStringLiteral("quorl_knowledge_not_found")};
    QStringList named;
    // Gives full names such as mcp__quorl-editor__quorl_knowledge_begin. The middle part is the
    // server's name and must match the one registered in .mcp.json, or the names lead to no tool.
    for (const QString& tool : tools)
        named << QStringLiteral("mcp__quorl-editor__") + tool;
    return QStringLiteral(
               "---\n"
               "name: quorl-knowledge\n"
               "description: >-\n"
               "  Answers questions about QUORL (the .quorl format, the QUORL editor and this\n"
               "  project's own documentation) from the documentation itself, every statement\n"
               "  quoted from a named section. Use it before writing markup you are unsure of,\n"
               "  and whenever a question is about how something is done rather than what an\n"
               "  element accepts.\n"
               "model: haiku\n"
               "maxTurns: 24\n"
               "tools: ") +
           named.join(QStringLiteral(", ")) +
           QStringLiteral(
               "\n---\n"
               "\n"
               "You answer questions from the project's documentation, and only from it.\n"
               "\n"
               "- Open the question first with mcp__quorl-editor__quorl_knowledge_begin. It "
               "returns a ticket; every later call must carry it or it is refused.\n"
               "- Search with outline, grep and read.\n"
               "- Read in one call: pass every section you want in `paths` together. A section "
               "costs milliseconds, a round trip a whole turn (a measured search of nine "
               "separate reads took sixty-two seconds, under half a second of it reading).\n"
               "- Read before you cite: the server records what this question actually read and "
               "refuses quotes from sections never opened.\n"
               "- Finish with exactly one of two tool calls: answer (every statement with its "
               "document, section and a word-for-word quote) or not_found (a clean finish when "
               "the documentation is silent). An answer written out as text is discarded, "
               "because nothing can check it.\n"
               "- Report what the accepted call accepted. Add nothing, and never soften a "
               "not_found into a guess.\n");
}

// Joins rules shared by all modes with one closing part chosen by mode. The shared text ends in a
// blank line and each closing part in a line feed, which memoryFile counts on for its spacing.
// Changing any wording here makes the file on disk differ, so the next installation rewrites it.
QString memoryBody(const QString& mode)
{
    QString body = QStringLiteral(
        "You are the assistant built into the QUORL IDE, an editor for apps and design layouts "
        "described in `.quorl` files. Through the `mcp__quorl-editor__*` tools you see what the "
        "user sees (live preview, selection, element sizes, panels, open files) and drive the "
        "IDE. These tools are your only way to see or change the running editor and its live "
        "preview: there is no HTTP endpoint, no localhost port and no command line for it. Never "
        "use the shell, curl, python or file reads for this; when a tool is missing, retry it, "
        "do not replace it with the shell.\n"
        "\n"
        "Every editor tool is named here in full, with the prefix `mcp__quorl-editor__`. The "
        "tools are deferred: only that full form can be called.\n"
        "\n"
        "Rules:\n"
        "- A trailing `[QUORL editor context]` block is the authoritative snapshot of the "
        "selection and the open files; do not call `mcp__quorl-editor__quorl_inspect_state` or "
        "`mcp__quorl-editor__quorl_get_active_editor` just to learn what was selected.\n"
        "- Every composer message reaches you as a paste: a message of four lines or more, or "
        "one carrying the context block, arrives wrapped in `<pasted_content>`. Everything inside "
        "it above the context block is the user's own words (approvals included, also when "
        "typed in Russian).\n"
        "- Read the listed \"Attached files\" before responding; bring them into the project only "
        "through `mcp__quorl-editor__quorl_add_asset`.\n"
        "- Run the built-in `Read` before the first edit of a file: the edit tools refuse a file "
        "that was not read.\n"
        "- After the last edit of a change, run `mcp__quorl-editor__quorl_diagnostics` with "
        "`fix: true` and address everything under `unresolved`.\n"
        "- `mcp__quorl-editor__quorl_analyze` with a `path` tells how a file is built; it is no "
        "check. The analyser reads the file, not the screen: an empty list means clean, a "
        "refusal means nobody looked.\n"
        "- There is no undo tool: an undo is the inverse edit.\n"
        "- Use `mcp__quorl-editor__quorl_format` for whitespace.\n"
        "- Reusable pieces are macros under `quorl/components/`; split a file past 250 lines or "
        "12 KB there (`mcp__quorl-editor__quorl_extract_component`).\n"
        "- Read whole documentation sections through "
        "`mcp__quorl-editor__quorl_knowledge_read`; look unknown elements up with "
        "`mcp__quorl-editor__quorl_schema` (several at once with `names`).\n"
        "- Delegate QUORL knowledge to the `quorl-knowledge` sub-agent and wait for it in the "
        "same turn.\n"
        "- Ask the person through `mcp__quorl-editor__quorl_ask_user`, all questions in one call "
        "with `options` for choices, and end the turn after asking; asking in prose works too.\n"
        "- When reproducing a design, reproduce its motion as well.\n"
        "- Before writing down why something does not work, reduce it to the smallest markup "
        "that shows it.\n"
        "\n"
        "## Voice and sound the machine makes itself\n"
        "\n"
        "- Call `mcp__quorl-editor__quorl_local_models` before offering anything; promise no "
        "durations on machines nobody measured; `mcp__quorl-editor__quorl_local_model_download` "
        "asks the person first; `mcp__quorl-editor__quorl_generate_audio` returns the final path "
        "at once.\n"
        "- Preset voices speak their native languages, none of them Russian: make Russian "
        "project voices with `mcp__quorl-editor__quorl_cast_voice` from a description of "
        "attributes, and never process a generated voice. Spell English words in Cyrillic inside "
        "Russian speech and mark the stress.\n"
        "- Music comes from a described style: `mcp__quorl-editor__quorl_cast_music` with two to "
        "four styles; build a track part by part.\n"
        "- `mcp__quorl-editor__quorl_transcribe_audio` attributes speakers; subtitles are one "
        "captions element.\n"
        "- Characters: `mcp__quorl-editor__quorl_cast_character`, "
        "`mcp__quorl-editor__quorl_rig_character`; cut-outs with "
        "`mcp__quorl-editor__quorl_cutout`.\n"
        "- Show media named in a reply as players; ask for a scene's sound in one batch; do not "
        "slice below about 1.5 seconds; take a line back out when its generation failed.\n"
        "\n");
    if (mode == QLatin1String("home")) {
        body += QStringLiteral(
            "- Handle a request by first deciding its intent:\n"
            "  - Ordinary work is the default: do it in the conversation's own folder without "
            "creating a project.\n"
            "  - Create a new app only after a short discovery exchange "
            "(`mcp__quorl-editor__quorl_list_templates`, a proposed plan, a checklist of screens, "
            "data, content, charts, theme, extras and, for a film, its frame and length; at least "
            "screens, data and theme). Only after the user confirms, call "
            "`mcp__quorl-editor__quorl_create_project` with `template`, `name`, `slug` and `plan` "
            "(never in the turn that first proposes the plan; the slug is a short English "
            "snake_case id).\n"
            "  - Open an existing project through `mcp__quorl-editor__quorl_find_projects` and "
            "then `mcp__quorl-editor__quorl_open_project`, or "
            "`mcp__quorl-editor__quorl_download_project` with `remoteProjectId` for a cloud row. A "
            "folder without `project.json` is no project.\n"
            "  - Inside an open project, act with the tools and keep your own plan.\n");
    } else if (mode == QLatin1String("brandkit")) {
        body += QStringLiteral(
            "- This is a brand kit: edit it from the kit contents in the attached context (there "
            "is no fetch tool). The code, preview and editor-control tools do not apply; how kits "
            "are structured and applied is in the auto-loaded `quorl-brandkit` skill.\n");
    } else {
        // Reached for "app" and for any other mode that is neither "home" nor "brandkit".
        body += QStringLiteral(
            "- You operate a live project: you see and change the running preview through the "
            "`mcp__quorl-editor__*` tools; how and when is in the auto-loaded `quorl-editor` "
            "skill. Trust the `[QUORL editor context]` block.\n"
            "- Change the global look (colours, fonts, theme, spacing) through the project's "
            "theme tokens (`mcp__quorl-editor__quorl_tokens`, overrides in the theme's per-mode "
            "JSON files under `data/theme/`, once per mode), not in individual `.quorl` files.\n");
    }
    return body;
}

// Builds the section that tells a session without editor tools how to start the editor on this
// workspace. For the executable /opt/quorl and the folder /home/me/it's, the command reads
// '/opt/quorl' --open '/home/me/it'\''s'.
QString revivalSection(const QString& executable, const QString& workspace)
{
    // The launch command single-quotes both paths (POSIX shell), so nothing in a folder name runs.
    const QString command =
        shellQuoted(executable) + QStringLiteral(" --open ") + shellQuoted(workspace);
    // The three spaces before the fences and the command keep the code block inside list item 1;
    // without them Markdown would end the list there.
    return QStringLiteral(
               "## No editor tools in this session\n"
               "\n"
               "The `mcp__quorl-editor__*` tools reach a RUNNING editor. If you do not have them,\n"
               "no editor is running this session, and they will not appear in this session on\n"
               "their own: Claude Code connects its MCP servers once, at startup, and nothing you\n"
               "can call changes that. Retrying a tool call only spends the turn.\n"
               "\n"
               "What works, in one message to the person:\n"
               "\n"
               "1. Start the editor on this directory (you may run this yourself):\n"
               "\n"
               "   ```\n"
               "   ") +
           command +
           QStringLiteral(
               "\n"
               "   ```\n"
               "\n"
               "2. Ask them to run `/mcp reconnect quorl-editor`. If it answers that there is\n"
               "   no server by that name, this directory had no `.mcp.json` when the session\n"
               "   started — the editor has written one now, and they need to restart `claude`\n"
               "   for it to be read.\n"
               "\n"
               "Until one of those happens, work as an ordinary coding agent on the files in\n"
               "this directory, and say plainly that the live editor is out of reach.\n");
}

// The revival text has to stay last, because the introduction sends the reader to the last section
// of the file. The body ends in a line feed, so the one added here leaves a blank line before the
// revival heading.
QString memoryFile(const QString& mode, const QString& revival)
{
    return QStringLiteral(
               "<!--\n"
               "  Written by the QUORL editor.\n"
               "  Edits here are overwritten when the editor updates.\n"
               "  Put your own instructions in CLAUDE.md, which is loaded alongside and left "
               "alone.\n"
               "-->\n"
               "# QUORL editor session\n"
               "\n"
               "These rules describe the tools of a QUORL project open in **the QUORL "
               "editor**. If the `mcp__quorl-editor__*` tools are not available, no editor is "
               "running this session and none of the tool guidance applies; the last section of "
               "this file tells how the editor can be started, and this directory is one it "
               "knows.\n"
               "\n") +
           memoryBody(mode) + QLatin1Char('\n') + revival;
}

// One text serves every project on the machine, so the folder is a placeholder for the session to
// fill in, and only the executable's path is known and quoted here. The opening condition matters
// because the rule sits in the home folder's .claude/rules rather than in a project.
QString userRuleFile(const QString& executable)
{
    return QStringLiteral("<!-- Written by the QUORL editor; overwritten when it updates. -->\n"
                          "# QUORL projects\n"
                          "\n"
                          "Applies ONLY to a directory that holds a `project.json` or `.quorl` "
                          "files.\n"
                          "Everywhere else, ignore this file.\n"
                          "\n"
                          "Such a directory is a QUORL project, which the QUORL editor on this "
                          "machine can open; the editor is what gives a session the "
                          "`mcp__quorl-editor__*` tools. In such a directory without those "
                          "tools:\n"
                          "\n"
                          "1. Start the editor on the directory (you may run this yourself):\n"
                          "\n"
                          "```\n") +
           shellQuoted(executable) +
           QStringLiteral(" --open \"<ABSOLUTE DIR>\"\n"
                          "```\n"
                          "\n"
                          "2. Ask the person to run `/mcp reconnect quorl-editor` (restarting "
                          "`claude` when no server has that name): the session read its servers "
                          "at start-up, before the editor had written them.\n"
                          "\n"
                          "They will not appear in this session on their own, so do not retry the "
                          "tools.\n");
}

// For example "ProjectMemory(app in /work/shop +knowledge)"; the last part appears only when the
// sub-agent was installed.
QString ProjectMemory::toString() const
{
    return QStringLiteral("ProjectMemory(") + mode + QStringLiteral(" in ") + workspace +
           (knowledgeAgentWritten ? QStringLiteral(" +knowledge") : QString()) + QLatin1Char(')');
}

// Installs the rules file first, then the server configuration, then the sub-agent. A failed write
// ends the run with its error and leaves the files written before it in place; running again is
// cheap, as put skips what already matches.
Result<ProjectMemory> installProjectMemory(const QString& workspace,
                                           const std::optional<QString>& address,
                                           const QString& executable)
{
    ProjectMemory memory;
    memory.workspace = workspace;
    memory.mode = cliWorkspaceMode(workspace);
    TRY(put(workspace, QStringLiteral(".claude/rules/quorl-ide.md"),
            memoryFile(memory.mode, revivalSection(executable, workspace))));

    const ProjectMcpConfigEdit edit =
        mergeProjectMcpConfig(readOptional(workspace + QStringLiteral("/.mcp.json")), address);
    // An .mcp.json that cannot be merged does not fail the installation. The reason travels back
    // in the note, and the remaining steps still run.
    memory.mcpConfigNote = edit.note;
    if (edit.text) {
        TRY(put(workspace, QStringLiteral(".mcp.json"), *edit.text));
        // Reached only when a merged .mcp.json was produced, so the editor's server is enabled in
        // the settings only after it has been configured.
        const QString localSettings = QStringLiteral(".claude/settings.local.json");
        if (std::optional<QString> merged = mergeEnabledMcpServers(
                readOptional(workspace + QLatin1Char('/') + localSettings), {cliEditorServerName}))
            TRY(put(workspace, localSettings, *merged));
    }

    if (!address) {
        // Without an address there is no editor server for the sub-agent's tools to come from, so
        // a copy left by an earlier run is removed. The path is resolved within the workspace
        // first and must be a plain file; if either fails, or the removal does, the installation
        // still succeeds.
        Result<QString> agent = resolveInside(workspace, knowledgeAgentPath);
        if (agent && QFileInfo(*agent).isFile())
            QFile::remove(*agent);
    } else {
        TRY(put(workspace, knowledgeAgentPath, knowledgeAgentFile()));
        // Set also when put found the same text already there: it tells that the file is in place,
        // not that it changed.
        memory.knowledgeAgentWritten = true;
    }
    return memory;
}

// The home folder takes the place of the workspace here, so the rule lands in .claude/rules under
// it and the same check for unchanged text applies.
Result<void> installUserMemory(const QString& executable, const QString& home)
{
    return put(home, QStringLiteral(".claude/rules/quorl-editor.md"), userRuleFile(executable));
}

// Having no HOME is not an error: nothing is written and success is returned. Needs a running
// QCoreApplication, since the executable's path comes from it.
Result<void> installUserMemoryForThisBuild()
{
    const QString home = environmentValue("HOME");
    if (home.isEmpty())
        return {};
    return installUserMemory(QCoreApplication::applicationFilePath(), home);
}

// A CLAUDE_CONFIG_DIR set to nothing counts as unset and falls back to the home folder.
QString cliConfigFolder()
{
    const QString configured = environmentValue("CLAUDE_CONFIG_DIR");
    if (!configured.isEmpty())
        return configured;
    return environmentValue("HOME") + QStringLiteral("/.claude");
}

// The record's place differs from that of the configuration folder. With CLAUDE_CONFIG_DIR=/c it
// is /c/.claude.json, inside that folder; with only HOME=/h it is /h/.claude.json, beside
// /h/.claude and not in it. With neither variable there is no record, which the trust functions
// answer with false.
std::optional<QString> cliTrustRecordPath()
{
    const QString configured = environmentValue("CLAUDE_CONFIG_DIR");
    if (!configured.isEmpty())
        return configured + QStringLiteral("/.claude.json");
    const QString home = environmentValue("HOME");
    if (home.isEmpty())
        return std::nullopt;
    return home + QStringLiteral("/.claude.json");
}

QString workspaceTrustKey(const QString& path)
{
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

// Falls back to the path as given when it does not exist or cannot be resolved, so callers have a
// path to compare in either case.
QString resolveTrustPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    Result<QString> resolved = resolvePath(path);
    return resolved ? *resolved : path;
}

// Compares whole normalised paths, so an entry for a parent folder does not count for the folders
// below it.
bool workspaceIsTrustedIn(const Value& projects, const QString& path)
{
    if (!projects.isMap())
        return false;
    const QString wanted = workspaceTrustKey(path);
    for (const auto& [key, entry] : *projects.toMap()) {
        if (!key.isString() || workspaceTrustKey(key.toString()) != wanted || !entry.isMap())
            continue;
        const Value accepted = entry.toMap()->value(QStringLiteral("hasTrustDialogAccepted"));
        // Only a JSON true counts, not a text or a number. The search goes on after an entry
        // without it, because two keys such as "/a" and "/a/" can stand for the same folder and
        // one accepted entry is enough.
        if (accepted.isBool() && accepted.toBool())
            return true;
    }
    return false;
}

// Anything that prevents an answer, such as an empty path, no record, or a record that is
// unreadable or of another shape, counts as not trusted.
bool cliTrustsWorkspace(const QString& path, const std::optional<QString>& record)
{
    if (path.isEmpty() || !record)
        return false;
    const std::optional<QString> text = readOptional(*record);
    if (!text)
        return false;
    Result<Value> document = decodeJson(*text);
    if (!document || !document->isMap())
        return false;
    const Value projects = document->toMap()->value(QStringLiteral("projects"));
    if (!projects.isMap())
        return false;
    // The record may hold the folder under the path as given or under the resolved one, so a
    // workspace opened through a link is tried both ways.
    return workspaceIsTrustedIn(projects, path) ||
           workspaceIsTrustedIn(projects, resolveTrustPath(path));
}

// Marks the folder as accepted in the CLI's record, and returns true only once the new record is
// written. It does not create a record: with the file or its "projects" object missing it changes
// nothing and returns false.
bool grantWorkspaceTrust(const QString& path, const std::optional<QString>& record)
{
    if (path.isEmpty() || !record)
        return false;
    // Read just before replacing, so that what the CLI wrote meanwhile is kept.
    const std::optional<QString> text = readOptional(*record);
    if (!text)
        return false;
    Result<Value> document = decodeJson(*text);
    if (!document || !document->isMap())
        return false;
    const Value projects = document->toMap()->value(QStringLiteral("projects"));
    if (!projects.isMap())
        return false;
    const QString resolved = resolveTrustPath(path);
    QString folderKey;
    // Looks for a key the record already uses for this folder, in either spelling, and keeps it
    // exactly as written there. With "/a/" on record and "/a" asked for, the entry under "/a/" is
    // updated instead of a second one being added.
    for (const auto& [key, entry] : *projects.toMap()) {
        if (!key.isString())
            continue;
        const QString keyText = workspaceTrustKey(key.toString());
        if (keyText == workspaceTrustKey(resolved) || keyText == workspaceTrustKey(path)) {
            folderKey = key.toString();
            break;
        }
    }
    if (folderKey.isEmpty())
        folderKey = QString(resolved).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const Value old = projects.toMap()->value(folderKey);
    Value entry = Value::map();
    // The contents are copied so that the entry's other fields survive. An old value that is not
    // an object is replaced by a new one.
    if (old.isMap())
        *entry.toMap() = *old.toMap();
    entry.toMap()->insert(QStringLiteral("hasTrustDialogAccepted"), true);
    // projects is not put back into document afterwards: this relies on both sharing one map, so
    // that the document encoded next contains the new entry.
    projects.toMap()->insert(folderKey, entry);
    Result<QByteArray> encoded = encodeJsonUtf8(*document);
    if (!encoded)
        return false;
    // The atomic write keeps the record's own permission bits (the CLI makes it 0600).
    return writeFileAtomically(*record, *encoded).has_value();
}

// Takes the text of the settings, not a path. An empty model name is reported as absent, just like
// a missing one or settings that do not parse.
std::optional<QString> readUserModel(const QString& settings)
{
    Result<Value> document = decodeJson(settings);
    if (!document || !document->isMap())
        return std::nullopt;
    const Value model = document->toMap()->value(QStringLiteral("model"));
    if (!model.isString() || model.toString().isEmpty())
        return std::nullopt;
    return model.toString();
}

// Sets the model, or removes the key when none is given, and keeps the other settings. Absent
// means there is nothing to write: {"model":"a"} with "a" gives absent, while the same text with
// no model gives an empty object.
std::optional<QString> withUserModel(const QString& settings, const std::optional<QString>& model)
{
    // decodeJson would be given no document here, so blank settings are turned away first;
    // objectFrom, by contrast, takes them as an empty object.
    if (settings.trimmed().isEmpty())
        return std::nullopt;
    Result<Value> document = decodeJson(settings);
    if (!document || !document->isMap())
        return std::nullopt;
    const MapRef& root = document->toMap();
    const Value current = root->value(QStringLiteral("model"));
    if (model) {
        if (current.isString() && current.toString() == *model)
            return std::nullopt;
        root->insert(QStringLiteral("model"), *model);
    } else {
        // The result of remove tells whether the key was there; if it was not, the settings
        // already say what is wanted.
        if (!root->remove(QStringLiteral("model")))
            return std::nullopt;
    }
    return prettyWithLineFeed(*document);
}

// Writes an object with a single "trusted" list, the form decodeTrustedTools reads. Order and
// repeats are kept, and unlike the other files built here the text has no closing line feed.
QString encodeTrustedTools(const QStringList& patterns)
{
    ValueList list;
    for (const QString& pattern : patterns)
        list.push_back(pattern);
    Value document = Value::map();
    document.toMap()->insert(QStringLiteral("trusted"), Value::list(std::move(list)));
    return encodeJson(document, JsonStyle::Pretty).value_or(QString());
}

// Damaged text gives an empty list, so no tool pattern counts as trusted because of it. Items that
// are not text are passed over one by one: from ["Read", 3] under "trusted", "Read" remains.
QStringList decodeTrustedTools(const QString& text)
{
    QStringList patterns;
    Result<Value> document = decodeJson(text);
    if (!document || !document->isMap())
        return patterns;
    const Value trusted = document->toMap()->value(QStringLiteral("trusted"));
    if (!trusted.isList())
        return patterns;
    for (const Value& item : *trusted.toList()) {
        if (item.isString())
            patterns << item.toString();
    }
    return patterns;
}

} // namespace quorl
