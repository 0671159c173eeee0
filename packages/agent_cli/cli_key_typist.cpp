/*
 * Sends keys to the CLI one at a time, with a wait after each so its menu can redraw before the
 * next. Keys and waits both go through the collaborators; forSession binds them to one live
 * session and the engine clock. Callers move or press first, then use one of the two gates to
 * learn whether the menu has gone.
 */
#include "agent_cli/cli_key_typist.h"

#include "agent_cli/cli_key_planners.h"
#include "agent_cli/cli_pty_session.h"

namespace quorl {

QString typedLineText(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == u'\r' || unit == u'\n' || unit == u'\u2028' || unit == u'\u2029') {
            // Skips the LF of a CR LF pair, so "a\r\nb" becomes "a b" with one space rather than
            // two.
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            line.append(u' ');
        } else if (unit >= 32 && unit != 127) {
            line.append(text[i]);
        }
    }
    return line;
}

CliKeyTypist::Collaborators CliKeyTypist::forSession(std::function<CliPtySession*()> current,
                                                     CliPtySession* session)
{
    Collaborators with;
    with.type = [current = std::move(current), session](const QByteArray& bytes) {
        // The comparison comes before the call, so a session that has been replaced is never
        // dereferenced; its late keys are dropped and false is returned.
        return session && current() == session && session->type(bytes);
    };
    with.wait = [](Duration pause) -> Task<> {
        auto waiting = delay(pause);
        co_await std::move(waiting);
    };
    return with;
}

CliKeyTypist::CliKeyTypist(Collaborators collaborators)
    : m_with(std::move(collaborators))
{}

Task<> CliKeyTypist::pause(Duration duration)
{
    // The copy lives in the coroutine's frame. After the first suspension nothing here may touch a
    // member, since the typist may be gone by then.
    const Collaborators with = m_with;
    auto waiting = with.wait(duration);
    co_await std::move(waiting);
}

Task<> CliKeyTypist::navigate(int from, int to)
{
    const Collaborators with = m_with;
    const QByteArray key = to < from ? cli_keys::up : cli_keys::down;
    // From row 1 to row 3 this sends Down twice; with equal rows it sends no key and only the
    // settling wait below remains.
    for (int i = 0; i < std::abs(to - from); ++i) {
        with.type(key);
        auto waiting = with.wait(kMenuPause);
        co_await std::move(waiting);
    }
    auto settling = with.wait(kMenuPause);
    co_await std::move(settling);
}

Task<> CliKeyTypist::pressEach(std::vector<QByteArray> keys, Duration pause)
{
    const Collaborators with = m_with;
    for (const QByteArray& key : keys) {
        with.type(key);
        auto waiting = with.wait(pause);
        co_await std::move(waiting);
    }
}

Task<bool> CliKeyTypist::answerLanded(std::function<bool()> pickerPending)
{
    const Collaborators with = m_with;
    auto waiting = with.wait(kLandingWait);
    co_await std::move(waiting);
    co_return !pickerPending();
}

Task<bool> CliKeyTypist::fieldOpened(std::function<bool()> pickerPending)
{
    const Collaborators with = m_with;
    // 2 s in steps of 50 ms makes 40 checks, the first before any wait. The check after the loop
    // covers the last wait.
    for (std::int64_t waited = 0; waited < kFieldLimit.microseconds;
         waited += kFieldPoll.microseconds) {
        if (!pickerPending())
            co_return true;
        auto waiting = with.wait(kFieldPoll);
        co_await std::move(waiting);
    }
    co_return !pickerPending();
}

} // namespace quorl
