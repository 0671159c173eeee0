#pragma once

// Types keys into the agent CLI's menus at the pace its screen keeps up with: one arrow per row
// with 80 ms after each, the ticks of a multi-select 100 ms apart, Shift+Tab and the model
// confirmation 120 ms apart. The waits are the only pacing; nothing is locked, so two answers
// started at once interleave. The two gates tell whether an answer took: the menu must be gone
// 700 ms after the keys (answerLanded), and the free-text field must have opened, checked at once
// and every 50 ms for 2 s (fieldOpened).
//
// Works through its collaborators only, so tests run it on a fake clock. Each wait copies the
// collaborators first, so the typist may go while its waits still run. Used on the back-end's
// engine thread.

#include "async/task.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quorl {

class CliPtySession;

// Text as it may be typed into one line of the CLI: ESC, the other C0 controls and DEL are dropped,
// line breaks (CR, LF, CR LF, U+2028, U+2029) become one space each, so the text can neither type
// keys nor submit half of itself.
[[nodiscard]] QString typedLineText(const QString& text);
// The text in double quotes, for the log.
[[nodiscard]] inline QString quotedText(const QString& text)
{
    return u'"' + text + u'"';
}

class CliKeyTypist {
public:
    static constexpr Duration kMenuPause = Duration::fromMilliseconds(80);
    static constexpr Duration kTickPause = Duration::fromMilliseconds(100);
    static constexpr Duration kShiftTabPause = Duration::fromMilliseconds(120);
    static constexpr Duration kLandingWait = Duration::fromMilliseconds(700);
    static constexpr Duration kFieldPoll = Duration::fromMilliseconds(50);
    static constexpr Duration kFieldLimit = Duration::fromSeconds(2);

    struct Collaborators {
        // Writes the bytes to the CLI; false when they were dropped (no session, or held).
        std::function<bool(const QByteArray&)> type;
        std::function<Task<>(Duration)> wait;
    };

    // Keys to the live session while it is the one `current` answers; waits on the engine clock.
    [[nodiscard]] static Collaborators forSession(std::function<CliPtySession*()> current,
                                                  CliPtySession* session);

    explicit CliKeyTypist(Collaborators collaborators);

    // Up or Down once per row from `from` to `to`, 80 ms after each, then another 80 ms.
    [[nodiscard]] Task<> navigate(int from, int to);
    // Each key chunk, `pause` after each.
    [[nodiscard]] Task<> pressEach(std::vector<QByteArray> keys, Duration pause);
    bool press(const QByteArray& key) { return m_with.type(key); }
    bool typeText(const QString& text) { return m_with.type(text.toUtf8()); }
    [[nodiscard]] Task<> pause(Duration duration);

    // Waits 700 ms; true when no picker is pending then.
    [[nodiscard]] Task<bool> answerLanded(std::function<bool()> pickerPending);
    // True as soon as no picker is pending, checked at once and every 50 ms; after 2 s true only
    // when none is pending then.
    [[nodiscard]] Task<bool> fieldOpened(std::function<bool()> pickerPending);

private:
    Collaborators m_with;
};

} // namespace quorl
