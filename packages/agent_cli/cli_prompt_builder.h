#pragma once

// The editor's context as a plain-text block appended to a prompt for the agent CLI, the key that
// decides whether the context is sent again, and the removal of that block from texts the CLI's
// transcript replays. The texts go to the model, not to the person.

#include "agent_model/agent_message_context.h"

#include <QString>

#include <optional>

namespace quorl {

inline const QString cliContextBlockMarker = QStringLiteral("\n---\n[QUORL editor context]");
inline const QString cliOpenFilesMarker = QStringLiteral("\n---\nOpen files context");

class CliPromptBuilder {
public:
    // The text, and the rendered context after the block marker when asked for and not empty.
    [[nodiscard]] static QString build(const std::optional<AgentMessageContext>& context,
                                       bool includeContext, const QString& text);
    [[nodiscard]] static QString renderContext(const AgentMessageContext& context);
    // The paste wrapper, the last context block and the open-files trailer removed.
    [[nodiscard]] static QString stripAppendedContext(const QString& text);
};

// Equal keys: the context need not be sent again. Diagnostics and the selected code's text are
// left out on purpose.
[[nodiscard]] QString cliContextKey(const std::optional<AgentMessageContext>& context);

// The command that starts this editor on the folder, quoted for a POSIX shell.
[[nodiscard]] QString launchEditorCommand(const QString& folder, const QString& executable);
// The same for the running editor executable.
[[nodiscard]] QString launchEditorCommandForThisBuild(const QString& folder);

} // namespace quorl
