/*
 * Decides from a new CLI process's output whether it is ready, waiting on a person or gone. Output
 * chunks, the settle timer, the deadline and the end of the output all report to one StartupWait,
 * and the first to call finish() sets the outcome that waitForCliReady() awaits. The dialog
 * recognisers compare text without whitespace, because a terminal program may place words with
 * cursor moves instead of spaces.
 */
#include "agent_cli/cli_startup_wait.h"

#include "agent_cli/screen_text.h"
#include "agent_cli/terminal_screen.h"
#include "async/shared_outcome.h"
#include "base/value_map.h"
#include "engine/timer.h"

#include <QStringDecoder>

namespace quorl {

namespace {

// Both limits count UTF-16 units of a QString, not bytes.
constexpr qsizetype watchedTextLimit = 256 * 1024;
constexpr qsizetype timeoutScreenChars = 2000;

Error startupError(const QString& kind, const QString& message, Value data = {})
{
    return Error(kind, message, std::move(data));
}

// The hold travels as its enum number, so a reader of "hold" needs the same CliHold numbering.
Error heldError(CliHold hold)
{
    Value data = Value::map();
    data.toMap()->insert(QStringLiteral("hold"), Value(int(hold)));
    return startupError(cli_startup_errors::held, cliHoldMessage(hold), std::move(data));
}

// The state of one wait, shared by the output listener and the timers.
struct StartupWait {
    CliPtySession* session = nullptr;
    CliStartupTimings timings;
    QString watched;
    // Keeps its state between chunks: a character such as U+276F, three bytes in UTF-8, may be
    // split over two of them.
    QStringDecoder decoder{QStringDecoder::Utf8};
    bool readySeen = false;
    Timer settleTimer;
    Timer deadlineTimer;
    Subscription output;
    SharedOutcome<Result<void>> outcome;

    // The first result wins and later ones are dropped. Timers and listener are cancelled before
    // the outcome is set, because they hold a raw pointer to this state, which goes away once the
    // waiter returns.
    void finish(Result<void> result)
    {
        if (outcome.isSet())
            return;
        settleTimer.cancel();
        deadlineTimer.cancel();
        output.cancel();
        outcome.set(std::move(result));
    }

    void fail(Error error) { finish(tl::unexpected(std::move(error))); }

    // Searches the whole kept text again for each chunk, so a phrase split over two chunks is
    // still found. Failures are tested before the ready marker, so a question on the screen wins
    // over an input box.
    void onChunk(const QByteArray& chunk)
    {
        if (outcome.isSet())
            return;
        watched += stripAnsi(QString(decoder(chunk)));
        // Drops the oldest text: at 262,244 units the first 100 go and 262,144 stay.
        if (watched.size() > watchedTextLimit)
            watched.remove(0, watched.size() - watchedTextLimit);
        const QString text = watched.toLower();
        if (text.contains(QLatin1String("no conversation found"))) {
            fail(startupError(cli_startup_errors::resumeNotFound,
                              QStringLiteral("no conversation found (session does not exist)")));
            return;
        }
        if (matchesSignInScreen(text)) {
            session->holdForPerson(CliHold::signIn);
            fail(startupError(cli_startup_errors::notSignedIn,
                              QStringLiteral("claude is asking to sign in")));
            return;
        }
        // No dialog is treated like the trust question, since both just go on to the ready test.
        // The trust question therefore neither puts the session on hold nor ends the wait.
        switch (matchStartupDialog(text).value_or(CliStartupDialog::trust)) {
        case CliStartupDialog::mcpApproval:
            holdAndFail(CliHold::mcpApproval);
            return;
        case CliStartupDialog::bypassPermissions:
            holdAndFail(CliHold::bypassWarning);
            return;
        case CliStartupDialog::apiKey:
            holdAndFail(CliHold::apiKey);
            return;
        case CliStartupDialog::trust:
            break;
        }
        // The settle timer starts once and later chunks do not restart it. Chunks are still
        // examined while it runs, so a dialog drawn in that time fails the wait. With the default
        // timings, a marker first seen 11.5 s into the wait would settle at 12.1 s, so the 12 s
        // deadline comes first.
        if (!readySeen && matchesReadyMarker(text)) {
            readySeen = true;
            settleTimer = Timer::singleShot(timings.settle, [this] { finish({}); });
        }
    }

    void holdAndFail(CliHold hold)
    {
        // The hold comes before the failure, so whoever awaits the outcome finds the session
        // already held.
        session->holdForPerson(hold);
        fail(heldError(hold));
    }
};

} // namespace

bool matchesSignInScreen(QStringView lowerCasedText)
{
    const QString text = withoutWhitespace(lowerCasedText);
    return text.contains(QLatin1String("selectloginmethod")) ||
           text.contains(QLatin1String("choosethetextstyle"));
}

std::optional<CliStartupDialog> matchStartupDialog(QStringView lowerCasedText)
{
    const QString text = withoutWhitespace(lowerCasedText);
    // The API-key question comes without the dialog footer.
    if (text.contains(QLatin1String("detectedacustomapikey")) ||
        text.contains(QLatin1String("usethisapikey")))
        return CliStartupDialog::apiKey;
    // The remaining dialogs count only with their footer in the text, so a mere mention of an MCP
    // server is not taken for a question.
    if (!text.contains(QLatin1String("esctocancel")) &&
        !text.contains(QLatin1String("esctoreject")))
        return std::nullopt;
    if (text.contains(QLatin1String("bypasspermissionsmode")))
        return CliStartupDialog::bypassPermissions;
    if (text.contains(QLatin1String("mcpserver")) &&
        (text.contains(QLatin1String("usethisandallfuture")) ||
         text.contains(QLatin1String("alltoolcallsrequireapproval"))))
        return CliStartupDialog::mcpApproval;
    // Tested last: the watched text accumulates, and an earlier trust question must not hide a
    // later dialog.
    if (text.contains(QLatin1String("trustthisfolder")))
        return CliStartupDialog::trust;
    return std::nullopt;
}

// Looks at what stands just before the accept label, after skipping an option number. For the
// pointer followed by "1.yes,itrustthisfolder", the "1." is cut off and the pointer remains,
// giving true; without the pointer nothing remains, giving false. The API-key question has no
// label here and gives no answer.
std::optional<bool> cursorIsOnAcceptOption(CliStartupDialog dialog, QStringView lowerCasedText)
{
    const char* accept = "yes,itrustthisfolder";
    if (dialog == CliStartupDialog::mcpApproval)
        accept = "usethisandallfuture";
    else if (dialog == CliStartupDialog::bypassPermissions)
        accept = "yes,iaccept";
    else if (dialog == CliStartupDialog::apiKey)
        return std::nullopt;
    const QString text = withoutWhitespace(lowerCasedText);
    // The last occurrence is the most recent drawing of the menu; earlier ones may show an old
    // pointer position.
    const qsizetype at = text.lastIndexOf(QLatin1String(accept));
    if (at < 0)
        return std::nullopt;
    QStringView before = QStringView(text).left(at);
    if (before.endsWith(u'.')) {
        qsizetype start = before.size() - 1;
        while (start > 0 && before[start - 1].isDigit())
            --start;
        if (start < before.size() - 1)
            before = before.left(start);
    }
    return before.endsWith(u'\u276F');
}

Task<Result<void>> waitForCliReady(CliPtySession& session, CliStartupTimings timings)
{
    auto wait = std::make_shared<StartupWait>();
    wait->session = &session;
    wait->timings = timings;
    // The callbacks are stored in the state itself, so capturing the shared pointer would make a
    // cycle. The coroutine's own pointer keeps the state alive until the outcome is in.
    StartupWait* raw = wait.get();
    wait->output = session.output().listen(
        [raw](const QByteArray& chunk) { raw->onChunk(chunk); }, {},
        [raw] {
            raw->fail(startupError(cli_startup_errors::exited,
                                   QStringLiteral("claude exited before TUI ready")));
        });
    wait->deadlineTimer = Timer::singleShot(timings.deadline, [raw] {
        Value data = Value::map();
        data.toMap()->insert(QStringLiteral("screen"),
                             Value(raw->watched.right(timeoutScreenChars)));
        raw->fail(startupError(cli_startup_errors::timedOut, QStringLiteral("claude TUI not ready"),
                               std::move(data)));
    });
    if (session.exitCodeNow())
        raw->fail(startupError(cli_startup_errors::exited,
                               QStringLiteral("claude exited before TUI ready")));
    // The CLI may have drawn its first screen while the back-end was still setting up after the
    // start: what it already printed counts as much as what comes next.
    raw->onChunk(session.recentOutput());
    // The outcome may be set already, by the exit check or by the recent output.
    auto waiting = wait->outcome.wait();
    Result<void> result = co_await std::move(waiting);
    co_return result;
}

} // namespace quorl
