#pragma once

// Makes many short texts that share a few large allocations instead of one allocation each, for
// readers that turn a whole document into texts at once (JSON keys and strings, markup names).
//
// Each text is an ordinary QString whose characters lie in a block shared with the texts made
// before and after it. It holds a reference on the block, so the block lives until its last text
// is gone, and changing a text copies it first, as with any shared QString. A block holds at most
// kBlockUnits code units, so a text kept long after its neighbours keeps at most that much memory
// alive. Texts longer than kMaxPooledUnits get an allocation of their own.
//
// Use: prepare() gives room for a text of at most the given length, the caller writes the
// characters there, and take() returns the text of the length actually written.
//
// Not thread-safe: a pool belongs to one reader. The texts it makes are ordinary QStrings and go
// wherever QStrings may go.

#include <QString>

namespace quorl {

class TextPool {
public:
    static constexpr qsizetype kBlockUnits = 8192;
    static constexpr qsizetype kMaxPooledUnits = 256;

    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // Room for `maxUnits` code units; valid until take().
    [[nodiscard]] char16_t* prepare(qsizetype maxUnits);
    // The text of the first `units` code units written since prepare() (units <= maxUnits).
    [[nodiscard]] QString take(qsizetype units);

private:
    void startBlock();

    // The block being filled, held through a text of length 0 that owns one reference.
    QString m_block;
    qsizetype m_used = 0;
    // A text too long for a block, while the caller writes it.
    QString m_ownText;
    bool m_writingOwnText = false;
};

} // namespace quorl
