/*
 * Cuts a streamed response into the payloads of its events. addBytesUtf8 does the work: it checks
 * the bytes, splits them at line breaks and hands each whole line to handleLine, which gathers
 * data until an empty line closes the event. The decoder, the unfinished line and the gathered
 * data carry over between calls, so pieces must be fed in the order they arrived.
 */
#include "agent_api/api_sse_parser.h"

namespace quorl {

namespace {

Error sseError(const QString& message)
{
    return Error(QStringLiteral("api.sse"), message);
}

} // namespace

ApiSseParser::ApiSseParser(qsizetype maxLineBytes)
    : m_maxLineBytes(maxLineBytes)
{}

Result<QList<QByteArray>> ApiSseParser::addBytesUtf8(QByteArrayView piece)
{
    // Converting the result to QString is what runs the decoder; without it hasError() would know
    // nothing of this piece.
    const QString checked = m_validator.decode(piece);
    Q_UNUSED(checked);
    if (m_validator.hasError())
        return tl::unexpected(sseError(QStringLiteral("the response is not valid UTF-8")));
    QList<QByteArray> completed;
    qsizetype start = 0;
    while (true) {
        const qsizetype newline = piece.indexOf('\n', start);
        if (newline < 0)
            break;
        // A line that lies wholly in this piece is viewed without a copy. Otherwise its start is
        // waiting: "data: a" followed by "b\n" is handled as "data: ab".
        if (m_pending.isEmpty()) {
            handleLine(piece.sliced(start, newline - start), completed);
        } else {
            m_pending.append(piece.sliced(start, newline - start));
            const QByteArray line = std::exchange(m_pending, QByteArray());
            handleLine(line, completed);
        }
        start = newline + 1;
    }
    m_pending.append(piece.sliced(start));
    if (m_pending.size() > m_maxLineBytes)
        return tl::unexpected(sseError(
            QStringLiteral("a line of the response is longer than %1 bytes").arg(m_maxLineBytes)));
    return completed;
}

Result<QStringList> ApiSseParser::addBytes(QByteArrayView piece)
{
    const Result<QList<QByteArray>> payloads = addBytesUtf8(piece);
    if (!payloads)
        return tl::unexpected(payloads.error());
    QStringList texts;
    for (const QByteArray& payload : *payloads)
        texts.push_back(QString::fromUtf8(payload));
    return texts;
}

Result<QStringList> ApiSseParser::addChunk(QStringView piece)
{
    return addBytes(piece.toUtf8());
}

void ApiSseParser::handleLine(QByteArrayView line, QList<QByteArray>& completed)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        // The flag, not the content, decides: a bare "data:" line completes an empty payload,
        // while repeated empty lines complete nothing.
        if (m_collecting)
            completed.push_back(m_data.size() == 1 ? m_data.front() : m_data.join('\n'));
        m_data.clear();
        m_collecting = false;
        return;
    }
    if (line.startsWith(':'))
        return;
    if (!line.startsWith("data:"))
        return;
    QByteArrayView data = line.sliced(5);
    if (data.startsWith(' '))
        data = data.sliced(1);
    m_data.push_back(data.toByteArray());
    m_collecting = true;
}

} // namespace quorl
