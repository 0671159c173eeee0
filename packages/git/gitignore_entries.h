#pragma once

// The lines every project's ".gitignore" holds, so that the editor's own state and the agents'
// installed files stay out of the repository: ".quorl/", ".claude/skills/quorl-*/",
// ".claude/rules/quorl-*.md", ".claude/agents/quorl-*.md" and ".mcp.json".
//
// Pure function; any thread.

#include <QString>

#include <optional>

namespace quorl {

// The text completed with the lines it lacks (compared trimmed), in the text's own line break
// ("\r\n" when it holds one anywhere, else "\n"); an older ".claude/skills/" line becomes
// ".claude/skills/quorl-*/". None when nothing is to change. No text counts as the empty text.
[[nodiscard]] std::optional<QString> ensureGitignoreEntries(const std::optional<QString>& text);

} // namespace quorl
