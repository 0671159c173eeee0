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

Result<QStringList> ApiSseParser::addBytes(QByteArrayView piece)
{
    const QString text = m_decoder.decode(piece);
    if (m_decoder.hasError())
        return tl::unexpected(sseError(QStringLiteral("the response is not valid UTF-8")));
    return addChunk(text);
}

Result<QStringList> ApiSseParser::addChunk(QStringView piece)
{
    QStringList completed;
    qsizetype start = 0;
    while (true) {
        const qsizetype newline = piece.indexOf(u'\n', start);
        if (newline < 0)
            break;
        if (m_pending.isEmpty()) {
            handleLine(piece.mid(start, newline - start), completed);
        } else {
            m_pending.append(piece.mid(start, newline - start));
            const QString line = std::move(m_pending);
            m_pending = QString();
            handleLine(line, completed);
        }
        start = newline + 1;
    }
    m_pending.append(piece.mid(start));
    // UTF-16 units, at most one per byte of UTF-8: a line longer in units is longer in bytes.
    if (m_pending.size() > m_maxLineBytes)
        return tl::unexpected(sseError(
            QStringLiteral("a line of the response is longer than %1 bytes").arg(m_maxLineBytes)));
    return completed;
}

void ApiSseParser::handleLine(QStringView line, QStringList& completed)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.isEmpty()) {
        if (m_collecting)
            completed.push_back(m_data.join(u'\n'));
        m_data.clear();
        m_collecting = false;
        return;
    }
    if (line.startsWith(u':'))
        return;
    if (!line.startsWith(u"data:"))
        return;
    QStringView data = line.mid(5);
    if (data.startsWith(u' '))
        data = data.mid(1);
    m_data.push_back(data.toString());
    m_collecting = true;
}

} // namespace quorl
