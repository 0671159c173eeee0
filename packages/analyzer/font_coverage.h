#pragma once

// FontCoverage: which scripts a font file covers, read from its character map (the "cmap"
// table, formats 12 and 4). The bytes are untrusted: every offset and length is checked in 64-bit
// arithmetic before it is read, and a damaged file gives none or a smaller set, never a fault.
// Pure functions.

#include <QByteArrayView>
#include <QStringList>

#include <optional>

namespace quorl {

class FontCoverage {
public:
    // The scripts covered, in the order latin, cyrillic, greek, arabic, hebrew, cjk; none when
    // the file has no readable character map.
    [[nodiscard]] static std::optional<QStringList> scriptsOf(QByteArrayView bytes);
    // Whether the character map covers the code point; none without a readable map.
    [[nodiscard]] static std::optional<bool> covers(QByteArrayView bytes, char32_t codePoint);
};

} // namespace quorl
