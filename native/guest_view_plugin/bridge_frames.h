#pragma once

// The bridge's framing: each frame is a 4-byte little-endian length N (1 to 64 MiB) followed by
// N bytes, one method call of the standard method codec. There is no magic, version or checksum.
//
// BridgeFrameReader takes the stream apart without copying: it says how many bytes it wants
// next (never more than the rest of the current header or payload, so descriptors that arrive
// with a read belong to the frame being read), the caller reads them into writePointer(), and
// advance() reports a finished frame. A length of 0 or over the limit stops the reader for good.
//
// Plain data; any thread.

#include "base/result.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace quorl {

inline constexpr std::int64_t kMaxBridgeFrameBytes = 64 * 1024 * 1024;

// The 4 header bytes of a payload of `size` bytes.
[[nodiscard]] QByteArray bridgeFrameHeader(std::int64_t size);

class BridgeFrameReader {
public:
    // Bytes the next read should ask for (at least 1).
    [[nodiscard]] std::int64_t wanted() const;
    [[nodiscard]] char* writePointer();
    // `count` bytes (at most wanted()) were written at writePointer(). Answers the payload
    // when a frame is complete; fails on a bad length, after which the reader stays failed.
    [[nodiscard]] Result<std::optional<QByteArray>> advance(std::int64_t count);
    // Whether the reader stands between two frames (a peer closing here closed cleanly).
    [[nodiscard]] bool atFrameStart() const { return !m_inPayload && m_headerFill == 0; }

private:
    char m_header[4] = {};
    int m_headerFill = 0;
    bool m_inPayload = false;
    bool m_failed = false;
    QByteArray m_payload;
    std::int64_t m_payloadFill = 0;
};

} // namespace quorl
