/*
 * Writes the length prefix of outgoing frames and takes incoming ones apart in two states.
 * m_inPayload decides whether wanted() and writePointer() speak of the header or of the payload
 * buffer, and advance() moves the fill count and switches between them. Callers ask for both anew
 * after each advance(), because a switch changes the buffer.
 */
#include "guest_view_plugin/bridge_frames.h"

namespace quorl {

QByteArray bridgeFrameHeader(std::int64_t size)
{
    // Keeps the low 32 bits only, so the caller checks the range first, as BridgeLink::send does.
    const auto length = std::uint32_t(size);
    QByteArray header(4, Qt::Uninitialized);
    // Lowest byte first: a size of 300 (0x12C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        header[i] = char((length >> (8 * i)) & 0xFF);
    return header;
}

std::int64_t BridgeFrameReader::wanted() const
{
    if (m_inPayload)
        return m_payload.size() - m_payloadFill;
    return 4 - m_headerFill;
}

char* BridgeFrameReader::writePointer()
{
    if (m_inPayload)
        return m_payload.data() + m_payloadFill;
    return m_header + m_headerFill;
}

Result<std::optional<QByteArray>> BridgeFrameReader::advance(std::int64_t count)
{
    if (m_failed)
        return tl::unexpected(Error(QStringLiteral("bridge.framing"),
                                    QStringLiteral("the bridge's framing broke earlier")));
    if (count < 0 || count > wanted())
        return tl::unexpected(
            Error(QStringLiteral("bridge.framing"), QStringLiteral("read past the frame")));
    if (!m_inPayload) {
        m_headerFill += int(count);
        if (m_headerFill < 4)
            return std::optional<QByteArray>();
        std::uint32_t length = 0;
        // Without the cast to an unsigned byte, a header byte of 0x80 or more could be
        // sign-extended and spoil the higher bits.
        for (int i = 0; i < 4; ++i)
            length |= std::uint32_t(std::uint8_t(m_header[i])) << (8 * i);
        // Checked before the allocation below, so a bad length never reserves memory.
        if (length == 0 || length > kMaxBridgeFrameBytes) {
            m_failed = true;
            return tl::unexpected(Error(QStringLiteral("bridge.framing"),
                                        QStringLiteral("a frame announced %1 bytes (allowed: 1 "
                                                       "to %2)")
                                            .arg(length)
                                            .arg(kMaxBridgeFrameBytes)));
        }
        m_headerFill = 0;
        m_inPayload = true;
        m_payload = QByteArray(qsizetype(length), Qt::Uninitialized);
        m_payloadFill = 0;
        return std::optional<QByteArray>();
    }
    m_payloadFill += count;
    if (m_payloadFill < m_payload.size())
        return std::optional<QByteArray>();
    m_inPayload = false;
    m_payloadFill = 0;
    // m_headerFill is already 0 since the header was finished, so atFrameStart() holds again.
    return std::optional<QByteArray>(std::exchange(m_payload, QByteArray()));
}

} // namespace quorl
