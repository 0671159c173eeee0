/*
 * Passes each chunk from the terminal process through the hold watcher, a bounded replay buffer
 * and the broadcast stream, in that order. A hold makes type() refuse the editor's keys until
 * lift() clears it, reached by a ready marker in the output or by releaseByPerson(); lifting also
 * sets the outcome that released() waits for. The process's end closes the stream and sets the
 * exit code.
 */
#include "agent_cli/cli_pty_session.h"

#include "agent_cli/screen_text.h"
#include "agent_cli/terminal_screen.h"
#include "pty/pty_process.h"

namespace quorl {

QString cliHoldMessage(CliHold hold)
{
    switch (hold) {
    case CliHold::signIn:
        return QStringLiteral("Claude Code asks you to sign in; sign in in the terminal");
    case CliHold::unknownScreen:
        return QStringLiteral("Claude Code shows a screen the editor does not know; answer it in "
                              "the terminal");
    case CliHold::mcpApproval:
        return QStringLiteral("Claude Code asks whether to start the MCP servers this project "
                              "lists; answer it in the terminal");
    case CliHold::bypassWarning:
        return QStringLiteral("Claude Code asks you to accept running with every permission "
                              "bypassed; answer it in the terminal");
    case CliHold::apiKey:
        return QStringLiteral("Claude Code asks whether to use the API key it found; answer it "
                              "in the terminal");
    }
    return {};
}

bool matchesReadyMarker(QStringView lowerCasedText)
{
    // The markers below are spelled without spaces because the text loses its own here: "for
    // shortcuts" is searched as "forshortcuts".
    const QString text = withoutWhitespace(lowerCasedText);
    for (const char* marker : {"shift+tabtocycle", "forshortcuts", "accepteditson",
                               "bypasspermissionson", "planmodeon"}) {
        if (text.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

CliPtySession::CliPtySession(std::unique_ptr<PtyProcess> process)
    : m_process(std::move(process))
{
    m_process->setOutputHandler([this](const QByteArray& chunk) { onChunk(chunk); });
    m_process->setExitHandler([this](int code) {
        // The stream closes first, so whoever waits for the exit code finds the output already
        // ended.
        m_output.close();
        m_exit.set(code);
    });
}

// Defined here because deleting the unique_ptr's PtyProcess needs the complete type, which the
// header only declares.
CliPtySession::~CliPtySession() = default;

void CliPtySession::onChunk(const QByteArray& chunk)
{
    // Runs before the stream gets the chunk: a listener that answers the ready screen by typing
    // then finds the hold already lifted.
    if (m_hold)
        watchHold(chunk);
    m_recentOutput += chunk;
    // Drops the oldest bytes: 262,000 kept plus 1,000 new is 856 over the limit of 262,144, so 856
    // go. The cut may fall inside a character or an escape sequence.
    if (m_recentOutput.size() > recentOutputLimit)
        m_recentOutput.remove(0, m_recentOutput.size() - recentOutputLimit);
    m_output.add(chunk);
}

bool CliPtySession::type(const QByteArray& bytes)
{
    if (m_hold || m_process->hasExited())
        return false;
    return m_process->write(bytes).has_value();
}

void CliPtySession::writeFromPerson(const QByteArray& bytes)
{
    if (!m_process->hasExited())
        (void)m_process->write(bytes);
}

void CliPtySession::resize(int rows, int columns)
{
    (void)m_process->resize(rows, columns);
}

pid_t CliPtySession::pid() const
{
    return m_process->pid();
}

std::optional<int> CliPtySession::exitCodeNow() const
{
    return m_process->exitCode();
}

Task<int> CliPtySession::exitCode() const
{
    auto waiting = m_exit.wait();
    const int code = co_await std::move(waiting);
    co_return code;
}

Task<> CliPtySession::killGracefully()
{
    if (m_process->hasExited())
        co_return;
    m_process->terminate();
    // Polled on the engine's clock: the exit handler may run at any time meanwhile, and the
    // session may go away (its destructor kills the process group then).
    std::weak_ptr<bool> alive = m_alive;
    constexpr int pollMillis = 20;
    // Makes 50 checks at most: a process that ends after 130 ms is noticed at the seventh, at 140
    // ms.
    for (int waited = 0; waited < 1000; waited += pollMillis) {
        auto pause = delay(Duration::fromMilliseconds(pollMillis));
        co_await std::move(pause);
        // The weak pointer must be asked first, since m_process is gone once the session is.
        if (alive.expired() || m_process->hasExited())
            co_return;
    }
    m_process->kill();
}

void CliPtySession::holdForPerson(CliHold hold)
{
    if (m_hold)
        return;
    m_hold = hold;
    // The last lift left the old outcome set; without a new one, released() would not wait for
    // this hold.
    m_release = SharedOutcome<bool>();
    m_holdBuffer.clear();
    // Keeps the first bytes of a character split between two chunks until the rest arrives.
    m_holdDecoder.emplace(QStringDecoder::Utf8);
}

bool CliPtySession::releaseByPerson()
{
    if (!m_hold || *m_hold == CliHold::signIn)
        return false;
    lift();
    return true;
}

Task<> CliPtySession::released() const
{
    if (!m_hold)
        co_return;
    auto waiting = m_release.wait();
    co_await std::move(waiting);
}

void CliPtySession::watchHold(const QByteArray& chunk)
{
    const QString text = stripAnsi(QString((*m_holdDecoder)(chunk)));
    m_holdBuffer += text;
    if (m_holdBuffer.size() > holdBufferLimit)
        m_holdBuffer.remove(0, m_holdBuffer.size() - holdBufferLimit);
    // Only the new text and what a marker split at the chunk's border may have left before it.
    constexpr qsizetype markerReach = 512;
    // For 100 new characters the last 612 are searched, not the whole buffer on each chunk.
    if (matchesReadyMarker(
            QStringView(m_holdBuffer).right(text.size() + markerReach).toString().toLower()))
        lift();
}

void CliPtySession::lift()
{
    // Cleared before the release is set, so a resumed waiter can type.
    m_hold.reset();
    m_holdBuffer.clear();
    m_holdDecoder.reset();
    if (!m_release.isSet())
        m_release.set(true);
}

} // namespace quorl
