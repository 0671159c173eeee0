#pragma once

// Makes many short texts that share a few large allocations instead of one allocation each, for
// readers that turn a whole document into texts at once (JSON keys and strings, markup names);
// TextTable below also makes each repeated text only once.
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
#include <QStringView>

#include <cstdint>
#include <vector>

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
    // A pooled copy of `characters`.
    [[nodiscard]] QString copy(QStringView characters);

private:
    void startBlock();

    // The block being filled, held through a text of length 0 that owns one reference.
    QString m_block;
    qsizetype m_used = 0;
    // A text too long for a block, while the caller writes it.
    QString m_ownText;
    bool m_writingOwnText = false;
};

// The texts that repeat in one document (element names, parameter keys, words of expressions),
// each made once: every repetition is the same QString, costing neither an allocation nor memory
// of its own. Texts longer than kMaxSharedUnits, and new texts once the table holds kMaxTexts,
// are copied instead, so a document of endless distinct words keeps the table small.
//
// Not thread-safe: a table belongs to one reader.
class TextTable {
public:
    static constexpr qsizetype kMaxSharedUnits = 64;
    static constexpr std::size_t kMaxTexts = 4096;

    TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // The one text with these characters. The reference holds until the table's next call: a
    // text the table does not keep (longer than kMaxSharedUnits, or past kMaxTexts) is a fresh
    // copy, held for the caller until then. Callers that keep the text copy it; those that only
    // pass it on copy nothing.
    [[nodiscard]] const QString& text(QStringView characters);
    // A copy that is not shared, for texts that rarely repeat (quoted values, text pieces).
    [[nodiscard]] QString copy(QStringView characters) { return m_pool.copy(characters); }

private:
    // A shared text with its hash, so that probing compares hashes before characters and growing
    // does not hash again.
    struct Slot {
        QString text;
        std::uint32_t hash = 0;
    };

    Slot& slotFor(QStringView characters, std::uint32_t hash);
    void grow();

    TextPool m_pool;
    // Open addressing, at most half full, a power of two in size; a null text is a free slot.
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    // The last text handed out that the table does not keep.
    QString m_unkept;
};

} // namespace quorl
