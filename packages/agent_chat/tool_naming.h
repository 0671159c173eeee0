#pragma once

// How a tool call is named for the person: its kind (what it does, for chips), its activity key
// and subject (for the one-line activity of a group), the phrase of an activity key in the
// editor's language, the chip's icon and word, and the MCP server pattern an approval may name.
// Tool names arrive as back-ends report them: built-in names ("Read", "Bash", "TodoWrite"),
// "mcp__" + server + "__" + tool for MCP tools, plain names for the rest. Pure functions.

#include "agent_model/agent_chat_message.h"

#include <QString>

#include <span>

namespace quorl {

class EditorLocalizations;

// The part after the last "__", else the whole name.
[[nodiscard]] QString toolBaseName(const QString& name);

// "agent", "shot", "list", "read", "search", "write", "edit", "bash", "preview", "open",
// "check", "todo", "web", "schema" or "other".
[[nodiscard]] QString toolKindOf(const QString& name);

// One of the 28 "chatAct…" keys; also string keys of the editor's texts.
[[nodiscard]] QString toolActivityKeyOf(const QString& name);

// What the call is about, from the first input key that gives a text (at most 48 characters);
// empty when none does.
[[nodiscard]] QString toolSubjectOf(const Value& input);

struct ToolActivity {
    QString key;
    QString subject;
};
[[nodiscard]] ToolActivity toolActivityOf(const QString& name, const Value& input);

// The editor's phrase for an activity key; without one, the key past "chatAct" in lower case.
[[nodiscard]] QString chatActivityPhrase(const QString& key, const EditorLocalizations& texts);
// The phrase, then ": " and the subject when there is one.
[[nodiscard]] QString toolActivityText(const AgentToolUseBlock& call,
                                       const EditorLocalizations& texts);

struct ToolChipLook {
    // A Material icon name.
    QString icon;
    QString word;
};
[[nodiscard]] ToolChipLook toolChipLookOf(const QString& name);
// The first word of the base name past a "quorl_" prefix, in lower case.
[[nodiscard]] QString toolShortWord(const QString& name);

// The word the status line shows for a sub-agent's last tool; the chip's short word.
[[nodiscard]] inline QString toolWordOf(const QString& name)
{
    return toolShortWord(name);
}

// "mcp__<server>__*" for a tool of an MCP server, else empty.
[[nodiscard]] QString mcpServerPattern(const QString& name);

// Whether the call runs or waits for an approval.
[[nodiscard]] bool toolCallActive(const AgentToolUseBlock& call);
[[nodiscard]] bool toolCallFailed(const AgentToolUseBlock& call);

// Whether a finished group may leave the transcript: the message is not opened, non-blank text
// follows the group, and none of its calls is active or failed.
[[nodiscard]] bool toolGroupSpent(bool answeredAfter, std::span<const AgentToolUseBlock> calls,
                                  bool messageExpanded);

} // namespace quorl
