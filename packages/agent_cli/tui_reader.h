#pragma once

// Reads the agent CLI's screen as states: whether it is busy, its status line, its permission
// mode, a menu waiting for the person, the review prompt after questions and a live preview of
// the answer being written.
//
// The classifiers are pure functions of TerminalScreen::lines. CliTuiTextStreamer feeds every
// output chunk of one CLI session into its screen, reads the screen back after each chunk and
// publishes what changed. Owned by the back-end's state of the session; used on its engine's
// thread; its debounces run on the engine's clock.

#include "agent_cli/cli_screen_events.h"
#include "agent_cli/terminal_screen.h"
#include "agent_cli/tui_menus.h"
#include "async/stream.h"
#include "engine/timer.h"

#include <QByteArray>

#include <optional>

namespace quorl {

[[nodiscard]] std::optional<QString> extractInputLine(const QStringList& lines);
[[nodiscard]] bool screenIsWorking(const QStringList& lines);
[[nodiscard]] std::optional<QString> extractStatus(const QStringList& lines);
[[nodiscard]] std::optional<QString> extractAssistantText(const QStringList& lines);
[[nodiscard]] std::optional<QString> extractPermissionMode(const QStringList& lines);
[[nodiscard]] bool isSubmitPrompt(const QStringList& lines);
[[nodiscard]] bool modeUnavailableForModel(const QStringList& lines);
[[nodiscard]] bool isToolProgress(QStringView text);

// How many leading bytes of `bytes` hold only whole UTF-8 sequences.
[[nodiscard]] qsizetype completeUtf8PrefixLength(const QByteArray& bytes);

class CliTuiTextStreamer {
public:
    static constexpr Duration answerDebounce = Duration::fromMilliseconds(100);
    static constexpr Duration pickerDebounce = Duration::fromMilliseconds(150);

    CliTuiTextStreamer();
    ~CliTuiTextStreamer();
    CliTuiTextStreamer(const CliTuiTextStreamer&) = delete;
    CliTuiTextStreamer& operator=(const CliTuiTextStreamer&) = delete;

    Stream<CliScreenEvent> events() const { return m_events.stream(); }
    QStringList screenLines() const { return m_screen.lines(); }

    void feed(const QByteArray& bytes);
    // Forgets what the reader published for the turn; the screen keeps what the terminal shows.
    void resetTurn();
    void resize(int rows, int columns);
    void dispose();

private:
    void detectAndEmit();
    void considerAnswer(const QString& text, bool busy);
    void handlePicker(const std::optional<TuiPicker>& picker);
    void emitPicker(const TuiPicker& picker);
    void clearPicker();
    void clearPendingAnswer();

    StreamController<CliScreenEvent> m_events;
    TerminalScreen m_screen;
    QByteArray m_carry;
    QString m_lastAnswer;
    std::optional<QString> m_pendingAnswer;
    bool m_pendingAnswerBusy = false;
    Timer m_answerTimer;
    std::optional<QString> m_lastStatus;
    bool m_working = false;
    bool m_submitPromptSeen = false;
    std::optional<QString> m_lastPermissionMode;
    Timer m_pickerTimer;
    std::optional<TuiPicker> m_pendingPicker;
    QString m_pendingPickerKey;
    QString m_emittedPickerKey;
    QString m_emittedPickerKeyWithCursor;
};

} // namespace quorl
