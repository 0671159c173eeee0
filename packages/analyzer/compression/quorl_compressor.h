#pragma once

// QuorlCompressor: turns a packed markup source ("#packed" alias table, "^N" line depths) into
// plain markup that reads back as the same tree: one line per element and object parameter, two
// spaces a level, names unpacked, expressions kept as written.
//
// Stateless and constant; any thread with a current engine may call it.

#include "base/result.h"

#include <QString>

namespace quorl {

class QuorlCompressor {
public:
    [[nodiscard]] static const QuorlCompressor& instance();

    // Fails ("markup.parse") when the parser rejects the text.
    [[nodiscard]] Result<QString> decompress(const QString& text) const;
};

} // namespace quorl
