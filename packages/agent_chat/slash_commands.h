#pragma once

// The slash commands the chat answers itself instead of passing them to the agent: "/clear",
// "/compact", "/context" and "/cost". Every other "/" prompt goes to the agent as typed.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class ChatSendPath;

struct LocalSlashCommand {
    // Without the "/".
    QString word;
    QString englishDescription;
    QString russianDescription;
    std::function<void(ChatSendPath&)> handler;

    [[nodiscard]] const QString& description(bool russian) const
    {
        return russian ? russianDescription : englishDescription;
    }
};

// The table, in its order; shared by every panel.
[[nodiscard]] const std::vector<LocalSlashCommand>& localSlashHandlers();

// The command word of a trimmed "/" prompt: from after the "/" to the first space.
[[nodiscard]] QString slashCommandWord(const QString& prompt);
// The entry for the word, compared exactly (case matters).
[[nodiscard]] const LocalSlashCommand* findLocalSlashCommand(const QString& word);

// The "/cost" line: "Session: $0.1234 across 3 turns"; a cost of 0 is no back-end's real figure,
// so it reads "Session: cost not reported across 3 turns".
[[nodiscard]] QString sessionCostLine(double costUsd, std::int64_t turns);

} // namespace quorl
