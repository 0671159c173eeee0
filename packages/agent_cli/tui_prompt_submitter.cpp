/*
 * Waits until the CLI's input box can take text, pastes the prompt into it, and presses Enter
 * until the screen shows that the text has gone. send() runs the stages in a fixed order:
 * typeable, echo, settle, then a limited number of Enter attempts. Each stage resets m_elapsed and
 * pollOnce() advances it, so report(), called right after a stage, sees how long that one stage
 * waited.
 */
#include "agent_cli/tui_prompt_submitter.h"

#include "agent_cli/cli_pty_session.h"
#include "agent_cli/tui_menus.h"
#include "agent_cli/tui_reader.h"

namespace quorl {

namespace {

bool allBlank(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

QString toString(TuiSubmitOutcome outcome)
{
    switch (outcome) {
    case TuiSubmitOutcome::submitted:
        return QStringLiteral("TuiSubmitOutcome.submitted");
    case TuiSubmitOutcome::blockedByQuestion:
        return QStringLiteral("TuiSubmitOutcome.blockedByQuestion");
    case TuiSubmitOutcome::stuck:
        return QStringLiteral("TuiSubmitOutcome.stuck");
    }
    return {};
}

QString pasteSafeText(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (QChar c : text) {
        // ESC (27) and DEL (127) match no branch and vanish, while tab and line feed pass.
        const char16_t unit = c.unicode();
        if (unit == u'\r')
            safe.append(QLatin1Char('\n'));
        else if (unit == u'\n' || unit == u'\t' || (unit >= 32 && unit != 127))
            safe.append(c);
    }
    return safe;
}

TuiPromptSubmitter::Collaborators TuiPromptSubmitter::forSession(CliPtySession& session,
                                                                 const CliTuiTextStreamer& reader)
{
    // The lambdas hold plain pointers to the session and the reader. The report collaborator stays
    // empty, which makes report() return at once unless the caller sets it.
    Collaborators with;
    with.typeText = [cli = &session](const QString& text) { cli->writeText(text); };
    with.pressEnter = [cli = &session] { cli->enter(); };
    with.readScreen = [screen = &reader] { return screen->screenLines(); };
    with.wait = [](Duration pause) -> Task<> {
        auto waiting = delay(pause);
        co_await std::move(waiting);
    };
    return with;
}

TuiPromptSubmitter::TuiPromptSubmitter(Collaborators collaborators)
    : TuiPromptSubmitter(std::move(collaborators), Timings())
{}

TuiPromptSubmitter::TuiPromptSubmitter(Collaborators collaborators, Timings timings)
    : m_with(std::move(collaborators))
    , m_timings(timings)
{}

Task<> TuiPromptSubmitter::pollOnce()
{
    auto waiting = m_with.wait(m_timings.poll);
    co_await std::move(waiting);
    // Adds the nominal pause, however long the wait really took: at the default 40 ms, ten polls
    // fill the 400 ms grace.
    m_elapsed = Duration{m_elapsed.microseconds + m_timings.poll.microseconds};
}

Task<TuiSubmitOutcome> TuiPromptSubmitter::send(QString text)
{
    auto typeable = awaitTypeable();
    const bool canType = co_await std::move(typeable);
    report(QStringLiteral("typeable"));
    if (!canType)
        co_return TuiSubmitOutcome::blockedByQuestion;

    // Between the paste markers a line feed counts as text and not as Enter, so a prompt of
    // several lines goes in as one.
    m_with.typeText(QStringLiteral("\x1b[200~"));
    m_with.typeText(pasteSafeText(text));
    m_with.typeText(QStringLiteral("\x1b[201~"));

    auto echo = awaitEcho();
    const bool echoSeen = co_await std::move(echo);
    report(echoSeen ? QStringLiteral("echo")
                    : QStringLiteral("echo (never seen — submitting blind)"));

    auto settling = settle();
    co_await std::move(settling);
    report(QStringLiteral("settle"));

    for (int attempt = 1; attempt <= m_timings.attempts; ++attempt) {
        // Looked up again before each Enter, as a menu may have opened meanwhile and Enter would
        // then choose one of its options.
        if (extractPickerQuestion(m_with.readScreen()))
            co_return TuiSubmitOutcome::blockedByQuestion;
        m_with.pressEnter();
        auto leaving = leftTheBox(echoSeen);
        const bool left = co_await std::move(leaving);
        report(QStringLiteral("confirm #") + QString::number(attempt));
        if (left)
            co_return TuiSubmitOutcome::submitted;
    }
    co_return TuiSubmitOutcome::stuck;
}

Task<bool> TuiPromptSubmitter::awaitTypeable()
{
    m_elapsed = Duration{};
    while (m_elapsed.microseconds < m_timings.typeableLimit.microseconds) {
        const QStringList lines = m_with.readScreen();
        if (!extractPickerQuestion(lines)) {
            // With no menu open, an input line is enough at once, a blank screen only after the
            // grace, and other content without a box once echoLimit has passed. An open menu keeps
            // the loop waiting up to typeableLimit.
            if (extractInputLine(lines) ||
                (allBlank(lines) && m_elapsed.microseconds >= m_timings.grace.microseconds) ||
                m_elapsed.microseconds >= m_timings.echoLimit.microseconds)
                co_return true;
        }
        auto polling = pollOnce();
        co_await std::move(polling);
    }
    // One last look, so a menu that closed during the final poll does not block the prompt.
    co_return !extractPickerQuestion(m_with.readScreen()).has_value();
}

Task<bool> TuiPromptSubmitter::awaitEcho()
{
    m_elapsed = Duration{};
    bool boxSeen = false;
    while (m_elapsed.microseconds < m_timings.echoLimit.microseconds) {
        const std::optional<QString> box = extractInputLine(m_with.readScreen());
        if (box && !box->isEmpty())
            co_return true;
        // Once a box has been seen, even an empty one, the full echoLimit applies; the short grace
        // ends the wait only while no box has ever shown.
        if (box)
            boxSeen = true;
        else if (!boxSeen && m_elapsed.microseconds >= m_timings.grace.microseconds)
            co_return false;
        auto polling = pollOnce();
        co_await std::move(polling);
    }
    co_return false;
}

Task<> TuiPromptSubmitter::settle()
{
    m_elapsed = Duration{};
    QString last = extractInputLine(m_with.readScreen()).value_or(QString());
    std::int64_t stable = 0;
    // The box must read the same for settleTime without a break: with the defaults, four equal
    // polls of 40 ms make 160 ms, and a change starts again at 0. A missing box reads as empty
    // text here.
    while (stable < m_timings.settleTime.microseconds &&
           m_elapsed.microseconds < m_timings.settleLimit.microseconds) {
        auto polling = pollOnce();
        co_await std::move(polling);
        const QString now = extractInputLine(m_with.readScreen()).value_or(QString());
        stable = now == last ? stable + m_timings.poll.microseconds : 0;
        last = now;
    }
}

Task<bool> TuiPromptSubmitter::leftTheBox(bool echoSeen)
{
    m_elapsed = Duration{};
    while (m_elapsed.microseconds < m_timings.leaveLimit.microseconds) {
        // Polls before the first look, which gives the CLI time to react to Enter.
        auto polling = pollOnce();
        co_await std::move(polling);
        const QStringList lines = m_with.readScreen();
        if (screenIsWorking(lines))
            co_return true;
        const std::optional<QString> box = extractInputLine(lines);
        // After a seen echo only a visible, empty box proves that the text left, as a missing box
        // may be a half-drawn screen. Without an echo, a missing box has to count as well.
        if (echoSeen ? (box && box->isEmpty()) : (!box || box->isEmpty()))
            co_return true;
    }
    co_return false;
}

void TuiPromptSubmitter::report(const QString& stage)
{
    if (m_elapsed.microseconds < m_timings.slowThreshold.microseconds || !m_with.report)
        return;
    const QStringList lines = m_with.readScreen();
    const std::optional<QString> box = extractInputLine(lines);
    QStringList bottom;
    // Collects up to four non-blank lines from the bottom up; prepending keeps them in screen
    // order.
    for (qsizetype at = lines.size() - 1; at >= 0 && bottom.size() < 4; --at) {
        const QString line = lines[at].trimmed();
        if (!line.isEmpty())
            bottom.prepend(line);
    }
    m_with.report(QStringLiteral("submit slow: ") + stage + QStringLiteral(" waited ") +
                  QString::number(double(m_elapsed.microseconds) / 1e6, 'f', 1) +
                  QStringLiteral("s; input line «") + box.value_or(QStringLiteral("(no box)")) +
                  QStringLiteral("»; screen bottom: ") + bottom.join(QStringLiteral(" ⏎ ")));
}

} // namespace quorl
