#pragma once

// The registry's views of one tool call, for hosts that show a call on its own rather than in a
// group's chips: the generic collapsible call with input, result and approvals; file edits as
// diffs with a link that reveals the edit in the code editor; the todo list; the answered
// question; and a result that stands alone. Inputs of the wrong type degrade to empty, never
// throw. Engine thread only.

#include "agent_chat/chat_blocks.h"
#include "agent_chat/tool_views.h"

#include <memory>

namespace quorl {

class AgentInterface;

inline constexpr int kDiffSideLines = 20;

// The first value of "file_path", "path", "command", "query", "pattern", "url" that is a
// non-empty text; else the first entry as "key: value" (a text value) or its key.
[[nodiscard]] QString summarizeToolInput(const Value& input);

// One edit of a file: the old text (none for a new file) and the new text.
struct FileEdit {
    std::optional<QString> oldText;
    QString newText;
};
[[nodiscard]] std::vector<FileEdit> collectFileEdits(const QString& toolName, const Value& input);
// The first non-blank line of the first edit that has one (new text, else old), trimmed.
[[nodiscard]] std::optional<QString> revealAnchor(const std::vector<FileEdit>& edits);
// The lines of one diff side as shown: at most 20, then "… (+n lines)".
[[nodiscard]] QStringList diffSideLines(const QString& text, const QString& prefix);

enum class TodoStatus { pending, inProgress, completed };
struct TodoItem {
    QString content;
    std::optional<QString> activeForm;
    TodoStatus status = TodoStatus::pending;
};
[[nodiscard]] std::vector<TodoItem> parseTodos(const Value& input);

// The registry's builders: "Edit", "Write", "MultiEdit", "TodoWrite", "AskUserQuestion" by name,
// and the generic view for every other tool. `agent` logs the person's reveals; `onAction`
// carries approvals.
[[nodiscard]] std::map<QString, BlockRendererRegistry::ToolRenderer>
chatToolRenderers(std::shared_ptr<AgentInterface> agent);
[[nodiscard]] BlockRendererRegistry::ToolRenderer genericToolRenderer(ChatActionHandler onAction);
// A tool result that stands alone in a message.
[[nodiscard]] tk::ViewPtr orphanResultBlock(const QuorlColors& colors,
                                            const AgentToolResultBlock& result);

} // namespace quorl
