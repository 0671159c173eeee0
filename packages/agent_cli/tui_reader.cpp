/*
 * Turns the CLI's terminal output into events about its answer, status, permission mode, menus and
 * working state. feed() writes the decoded bytes to the screen model, then detectAndEmit() reads
 * the whole screen again through the free functions and compares the findings with what was last
 * sent. Changed findings become events at once, except new menus and shortened answers, which
 * first have to outlast a timer. resetTurn() and resize() forget parts of that memory, so the same
 * screen content can be reported anew.
 */
#include "agent_cli/tui_reader.h"

#include <QRegularExpression>

namespace quorl {

namespace {

const QString promptGlyph = QStringLiteral("\u276F");

// Every run of spaces and tabs as one space.
QString collapseSpaces(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool inRun = false;
    for (QChar c : text) {
        // Line feeds are not blanks here, so the lines of an answer stay apart.
        const bool blank = c == u' ' || c == u'\t';
        if (blank && inRun)
            continue;
        result.append(blank ? QChar(u' ') : c);
        inRun = blank;
    }
    return result;
}

QString cutFooters(QString text)
{
    // Each footer fragment holds "?", "esc" or "Jump".
    if (text.contains(u'?') || text.contains(u"esc to") || text.contains(u"Jump to ")) {
        // Cuts at each fragment in turn, so what follows a footer goes too: "Done.  ? for
        // shortcuts" becomes "Done.". A line that is only a footer ends up empty, which the caller
        // skips.
        for (const char16_t* fragment :
             {u"? for shortcuts", u"esc to interrupt", u"? for ", u"Jump to "}) {
            const qsizetype at = text.indexOf(QStringView(fragment));
            if (at >= 0)
                text.truncate(at);
        }
    }
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

bool holdsRetry(QStringView line)
{
    return line.contains(u"Retrying") || line.contains(u"error attempt") ||
           (line.contains(u"retrying in") && line.contains(u"attempt"));
}

// Where the first answer bullet ("⏺", or "●" as the CLI draws it on Linux) stands in the line,
// and its length; -1 when none. One pass, as most lines hold neither.
std::pair<qsizetype, qsizetype> answerBullet(const QString& line)
{
    const qsizetype size = line.size();
    const QChar* data = line.constData();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t c = data[at].unicode();
        // Both bullets are a single UTF-16 unit, hence the length 1.
        if (c == u'\u23FA' || c == u'\u25CF')
            return {at, 1};
    }
    return {-1, 0};
}

QString pickerKey(const TuiPicker& picker)
{
    // Leaves out the cursor and the check marks, so that moving through a menu or ticking a row
    // does not make it a new one.
    return picker.question + QLatin1Char('\n') + picker.realOptions().join(QLatin1Char('\n'));
}

} // namespace

std::optional<QString> extractInputLine(const QStringList& lines)
{
    // Searches from the bottom, so the lowest line with the glyph wins over earlier ones further
    // up. Absent means that no box is visible, while an empty string means a box without typed
    // text; the submitter relies on that difference.
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        const QString line = lines[at].trimmed();
        if (!line.startsWith(promptGlyph))
            continue;
        QString text = line.mid(promptGlyph.size());
        // Non-breaking spaces become plain ones before the test for the hint, which expects a
        // plain space after "Try".
        text.replace(QChar(0x00A0), QLatin1Char(' '));
        text = text.trimmed();
        // The hint in an unused box is not input. Were it returned as text, awaitEcho() would take
        // it for the pasted prompt.
        if (text.startsWith(QLatin1String("Try \"")))
            return QString();
        return text;
    }
    return std::nullopt;
}

bool screenIsWorking(const QStringList& lines)
{
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.contains(u"esc to interrupt") || holdsRetry(line) ||
            tui_lines::isSpinnerTailFragment(line) || tui_lines::isBusySpinnerLine(line))
            return true;
    }
    return false;
}

bool isToolProgress(QStringView input)
{
    QStringView text = input;
    // Drops a leading bullet so that the same tests fit both a bulleted line and text already cut
    // from its bullet. Callers pass trimmed text, as the pattern is anchored at the start.
    if (text.startsWith(u'⏺'))
        text = text.mid(1).trimmed();
    if (text.startsWith(u'⎿') || text.startsWith(u'└') || text.startsWith(u'╰'))
        return true;
    // The digits keep ordinary prose out: "Running 2 commands" matches, "Running the tests" does
    // not.
    static const QRegularExpression starts(QStringLiteral(
        "^(?:Calling |Called |Running \\d|Searching for \\d|Searched for \\d|Fetching |"
        "Reading \\d+ file|Read \\d+ file|Booting |Waiting )"));
    return starts.match(text).hasMatch();
}

std::optional<QString> extractStatus(const QStringList& lines)
{
    static const QRegularExpression interrupt(QStringLiteral("\\s*·?\\s*esc to interrupt"));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // The permission footer is no status, even when it also holds "esc to interrupt".
        if (line.contains(u"bypass permissions") || line.contains(u"shift+tab") ||
            line.contains(u"for agents"))
            continue;
        if (!line.contains(u"esc to interrupt") && !holdsRetry(line) &&
            !tui_lines::isBusySpinnerLine(line))
            continue;
        QString cleaned = line;
        // Takes the separator along with the hint: "✻ Thinking… (12s · esc to interrupt)" becomes
        // "✻ Thinking… (12s)", and the loop below leaves "Thinking… (12s)".
        cleaned.remove(interrupt);
        // Spinner glyphs and whitespace at the start.
        bool stripped = true;
        // Repeats until a pass removes nothing, since glyphs and spaces may alternate.
        while (stripped) {
            stripped = false;
            while (!cleaned.isEmpty() && cleaned.front().isSpace()) {
                cleaned.remove(0, 1);
                stripped = true;
            }
            for (const QString& glyph :
                 {QStringLiteral("·"), QStringLiteral("✻"), QStringLiteral("✽"),
                  QStringLiteral("✶"), QStringLiteral("✳"), QStringLiteral("✢"),
                  QStringLiteral("●"), QStringLiteral("∗"), QStringLiteral("*"),
                  QStringLiteral("⚹"), QStringLiteral("∴"), QStringLiteral("✧")}) {
                if (cleaned.startsWith(glyph)) {
                    cleaned.remove(0, glyph.size());
                    stripped = true;
                }
            }
        }
        cleaned = collapseSpaces(cleaned).trimmed();
        // A line of nothing but glyphs and the hint gives no status, so the search goes on further
        // down.
        if (!cleaned.isEmpty())
            return cleaned;
    }
    return std::nullopt;
}

std::optional<QString> extractAssistantText(const QStringList& lines)
{
    // Walks up from the bottom to the latest bullet that starts real text, passing over status and
    // tool lines. Text to the left of the bullet is ignored.
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        const auto [bulletAt, bulletSize] = answerBullet(lines[at]);
        if (bulletAt < 0)
            continue;
        const QString text = lines[at].mid(bulletAt + bulletSize).trimmed();
        if (tui_lines::isStatus(text) || text.contains(u"ctrl+o to expand") || isToolProgress(text))
            continue;
        // A "●" line is also the CLI's spinner: busy marks make it a status line.
        if (lines[at].trimmed().startsWith(u'●') &&
            tui_lines::isBusySpinnerLine(lines[at].trimmed()))
            continue;
        QStringList block;
        const QString first = cutFooters(text);
        if (!first.isEmpty())
            block << first;
        // Gathers the lines below the bullet. Blank lines and tool progress are left out without
        // ending the block; the first decoration line ends it.
        for (qsizetype below = at + 1; below < lines.size(); ++below) {
            const QString line = lines[below].trimmed();
            if (line.isEmpty())
                continue;
            if (tui_lines::isChrome(line))
                break;
            const QString cut = cutFooters(line);
            if (!cut.isEmpty() && !isToolProgress(cut))
                block << cut;
        }
        const QString joined = block.join(QLatin1Char('\n')).trimmed();
        // If cutting left nothing, the search continues with the next bullet above.
        if (!joined.isEmpty())
            return joined;
    }
    return std::nullopt;
}

std::optional<QString> extractPermissionMode(const QStringList& lines)
{
    static const std::pair<const char*, const char*> keys[] = {
        {"auto mode on", "auto"},
        {"manual mode on", "manual"},
        {"accept edits on", "acceptEdits"},
        {"plan mode on", "plan"},
        {"bypass permissions on", "bypassPermissions"},
    };
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        const QString line = lines[at].trimmed();
        if (!line.startsWith(u'⏵') && !line.startsWith(u'⏸'))
            continue;
        // The keys in the table must be lower case, as they are compared with the lowered line:
        // "⏵⏵ Accept edits on" gives "acceptEdits". A marked line without a known key does not
        // stop the search.
        const QString lower = line.toLower();
        for (const auto& [key, mode] : keys) {
            if (lower.contains(QLatin1String(key)))
                return QString::fromLatin1(mode);
        }
    }
    return std::nullopt;
}

bool isSubmitPrompt(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (line.contains(u"ready to submit your answers", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool modeUnavailableForModel(const QStringList& lines)
{
    QString joined = lines.join(QLatin1Char(' ')).toLower();
    // Dropping all whitespace lets the message match even when the terminal wraps it in the middle
    // of a word.
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    return joined.contains(u"modeunavailableforthismodel");
}

qsizetype completeUtf8PrefixLength(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    qsizetype at = size;
    int continuations = 0;
    // Steps back over the continuation bytes (10xxxxxx) at the end to reach the lead byte of the
    // last character.
    while (at > 0 && continuations < 4 && (uchar(bytes[at - 1]) & 0xC0) == 0x80) {
        --at;
        ++continuations;
    }
    // No lead byte within reach means an empty or malformed end. The full size is returned, so
    // such bytes go to the decoder and are not held back for good.
    if (at == 0 || continuations > 3)
        return size;
    const uchar lead = uchar(bytes[at - 1]);
    int length = 0;
    if ((lead & 0x80) == 0)
        length = 1;
    else if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    else
        return size;
    // Compares the bytes present with the length the lead byte announces. For 61 E2 9D the lead E2
    // stands at index 1 and wants three bytes, but only two are there, so the result is 1 and E2
    // 9D wait for the next chunk.
    return size - (at - 1) < length ? at - 1 : size;
}

CliTuiTextStreamer::CliTuiTextStreamer() = default;

CliTuiTextStreamer::~CliTuiTextStreamer()
{
    dispose();
}

void CliTuiTextStreamer::feed(const QByteArray& bytes)
{
    // Puts the held-back start of a split character before the new bytes; decoded separately, both
    // halves would turn into replacement characters.
    QByteArray chunk = m_carry + bytes;
    m_carry.clear();
    const qsizetype complete = completeUtf8PrefixLength(chunk);
    m_carry = chunk.mid(complete);
    chunk.truncate(complete);
    m_screen.write(QString::fromUtf8(chunk));
    detectAndEmit();
}

void CliTuiTextStreamer::detectAndEmit()
{
    const QStringList lines = m_screen.lines();
    const std::optional<TuiPicker> picker = extractPickerQuestion(lines);
    handlePicker(picker);

    const bool submitPrompt = isSubmitPrompt(lines);
    // Sent only when the prompt appears, not on each repaint while it stays.
    if (submitPrompt && !m_submitPromptSeen)
        m_events.add(CliSubmitPromptEvent{});
    m_submitPromptSeen = submitPrompt;

    // The last mode outlives resetTurn() and resize(), so an unchanged mode is not announced
    // again.
    if (std::optional<QString> mode = extractPermissionMode(lines);
        mode && mode != m_lastPermissionMode) {
        m_lastPermissionMode = mode;
        m_events.add(CliPermissionModeEvent{*mode});
    }

    // An open menu or submit prompt counts as busy, so no idle event goes out while the CLI waits
    // for the user.
    const bool busy = screenIsWorking(lines) || picker.has_value() || submitPrompt;
    if (busy) {
        if (std::optional<QString> status = extractStatus(lines);
            status && status != m_lastStatus) {
            m_lastStatus = status;
            m_events.add(CliStatusEvent{*status});
        }
    }
    if (std::optional<QString> answer = extractAssistantText(lines))
        considerAnswer(collapseSpaces(*answer), busy);

    // Comes last, so an answer sent directly in this pass precedes the idle event. Only a change
    // of state sends an event.
    if (busy && !m_working) {
        m_working = true;
        m_events.add(CliWorkingEvent{});
    } else if (!busy && m_working) {
        m_working = false;
        m_events.add(CliIdleEvent{});
    }
}

void CliTuiTextStreamer::considerAnswer(const QString& text, bool busy)
{
    // The screen is back at the text last sent, so a shorter reading still waiting was only
    // passing and is dropped.
    if (text == m_lastAnswer) {
        clearPendingAnswer();
        return;
    }
    // A shorter text may be a half-painted screen, so it has to wait. With "Hello world" sent, a
    // reading of "Hello" is held; if "Hello world" returns before the timer fires, nothing is
    // sent.
    if (text.size() < m_lastAnswer.size()) {
        m_pendingAnswer = text;
        m_pendingAnswerBusy = busy;
        m_answerTimer = Timer::singleShot(answerDebounce, [this] {
            // Empties the pending slot before the event goes out, so the same text cannot be sent
            // twice.
            std::optional<QString> pending = std::exchange(m_pendingAnswer, std::nullopt);
            if (pending && *pending != m_lastAnswer) {
                m_lastAnswer = *pending;
                m_events.add(CliAnswerEvent{*pending, m_pendingAnswerBusy});
            }
        });
        return;
    }
    // Text that is as long or longer goes out at once and replaces a waiting shorter one.
    clearPendingAnswer();
    m_lastAnswer = text;
    m_events.add(CliAnswerEvent{text, busy});
}

void CliTuiTextStreamer::clearPendingAnswer()
{
    m_pendingAnswer.reset();
    m_answerTimer.cancel();
}

void CliTuiTextStreamer::handlePicker(const std::optional<TuiPicker>& picker)
{
    if (!picker) {
        clearPicker();
        return;
    }
    const QString key = pickerKey(*picker);
    // This menu is already known, so only a moved cursor sends it again, without delay. A changed
    // check mark alone sends nothing.
    if (key == m_emittedPickerKey) {
        const QString withCursor = key + QLatin1Char('\n') + QString::number(picker->cursor);
        if (withCursor != m_emittedPickerKeyWithCursor) {
            m_emittedPickerKeyWithCursor = withCursor;
            emitPicker(*picker);
        }
        return;
    }
    // Keeps the newest reading, cursor included, while the timer runs. Only a different question
    // or options start the timer again, so cursor moves do not put off the first event.
    m_pendingPicker = picker;
    if (key != m_pendingPickerKey) {
        m_pendingPickerKey = key;
        m_pickerTimer = Timer::singleShot(pickerDebounce, [this] {
            if (!m_pendingPicker)
                return;
            const TuiPicker pending = *m_pendingPicker;
            m_emittedPickerKey = pickerKey(pending);
            // Records the cursor together with the menu; otherwise the next repaint would send the
            // same state a second time.
            m_emittedPickerKeyWithCursor =
                m_emittedPickerKey + QLatin1Char('\n') + QString::number(pending.cursor);
            emitPicker(pending);
        });
    }
}

void CliTuiTextStreamer::emitPicker(const TuiPicker& picker)
{
    m_events.add(CliQuestionPendingEvent{picker.question, picker.options, picker.realOptions(),
                                         picker.multiSelect, picker.cursor});
}

void CliTuiTextStreamer::clearPicker()
{
    // Forgetting the sent keys as well means that the same menu, once gone and shown again, is
    // reported as a new one.
    m_pickerTimer.cancel();
    m_pendingPicker.reset();
    m_pendingPickerKey.clear();
    m_emittedPickerKey.clear();
    m_emittedPickerKeyWithCursor.clear();
}

void CliTuiTextStreamer::resetTurn()
{
    // The screen and the bytes of a split character stay: the CLI repaints only the cells that
    // change, so a blanked model would never again see the input box it drew once.
    m_lastAnswer.clear();
    m_lastStatus.reset();
    // Set without an idle event, so the next busy screen sends a working event even if the CLI
    // never went idle in between.
    m_working = false;
    clearPendingAnswer();
    clearPicker();
    m_submitPromptSeen = false;
}

void CliTuiTextStreamer::resize(int rows, int columns)
{
    m_screen.resize(rows, columns);
    // The new width can break the lines elsewhere, so a comparison with the old answer's text and
    // length would mislead. The working state and last status stay.
    m_lastAnswer.clear();
    clearPendingAnswer();
    clearPicker();
    m_submitPromptSeen = false;
    m_carry.clear();
}

void CliTuiTextStreamer::dispose()
{
    // The timer callbacks use this object and its event stream, so both timers stop before the
    // stream closes. The check lets the destructor call this again after an explicit dispose().
    m_answerTimer.cancel();
    m_pickerTimer.cancel();
    if (!m_events.isClosed())
        m_events.close();
}

} // namespace quorl
