#include "base/text_pool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorl {

char16_t* TextPool::prepare(qsizetype maxUnits)
{
    m_writingOwnText = maxUnits > kMaxPooledUnits;
    if (m_writingOwnText) {
        m_ownText = QString(maxUnits, Qt::Uninitialized);
        return reinterpret_cast<char16_t*>(m_ownText.data());
    }
    // Each text ends with a zero, as the characters of every QString do.
    if (m_block.isNull() || m_used + maxUnits + 1 > kBlockUnits)
        startBlock();
    return m_block.data_ptr().data() + m_used;
}

QString TextPool::take(qsizetype units)
{
    if (m_writingOwnText) {
        m_ownText.resize(units);
        return std::move(m_ownText);
    }
    if (units == 0)
        return QStringLiteral("");
    QString::DataPointer& block = m_block.data_ptr();
    char16_t* const begin = block.data() + m_used;
    begin[units] = u'\0';
    m_used += units + 1;
    block.ref();
    return QString(QString::DataPointer(block.d_ptr(), begin, units));
}

QString TextPool::copy(QStringView characters)
{
    char16_t* out = prepare(characters.size());
    std::copy(characters.utf16(), characters.utf16() + characters.size(), out);
    return take(characters.size());
}

void TextPool::startBlock()
{
    auto [header, data] = QTypedArrayData<char16_t>::allocate(kBlockUnits);
    m_block = QString(QString::DataPointer(header, data, 0));
    m_used = 0;
}

// ---- TextTable ----

namespace {

// Multiplies and folds the high bits down, so that every input bit reaches the low bits the
// table masks.
std::uint64_t mix(std::uint64_t value)
{
    value *= 0x9e3779b97f4a7c15ULL;
    return value ^ (value >> 29);
}

// Hashes four code units a step, then the up to three left over. The table holds texts of a few
// dozen units at most, for which this inline loop is cheaper than a general hash's set-up.
std::uint32_t hashOf(QStringView characters)
{
    const char16_t* const units = characters.utf16();
    const qsizetype size = characters.size();
    std::uint64_t hash = mix(std::uint64_t(size));
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, units + i, sizeof word);
        hash = mix(hash ^ word);
    }
    std::uint64_t rest = 0;
    for (; i < size; ++i)
        rest = (rest << 16) | units[i];
    return std::uint32_t(mix(hash ^ rest));
}

bool sameCharacters(const QString& text, QStringView characters)
{
    return text.size() == characters.size() &&
           std::equal(characters.begin(), characters.end(), text.constData());
}

} // namespace

TextTable::TextTable()
    : m_slots(64)
{}

const QString& TextTable::text(QStringView characters)
{
    if (characters.size() > kMaxSharedUnits)
        return m_unkept = m_pool.copy(characters);
    const std::uint32_t hash = hashOf(characters);
    Slot& slot = slotFor(characters, hash);
    if (!slot.text.isNull())
        return slot.text;
    if (m_count == kMaxTexts)
        return m_unkept = m_pool.copy(characters);
    slot.text = m_pool.copy(characters);
    slot.hash = hash;
    if (++m_count * 2 <= m_slots.size())
        return slot.text;
    // Growing moves every slot.
    grow();
    return slotFor(characters, hash).text;
}

TextTable::Slot& TextTable::slotFor(QStringView characters, std::uint32_t hash)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t index = hash & mask;
    while (true) {
        Slot& slot = m_slots[index];
        if (slot.text.isNull() || (slot.hash == hash && sameCharacters(slot.text, characters)))
            return slot;
        index = (index + 1) & mask;
    }
}

void TextTable::grow()
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
    const std::size_t mask = m_slots.size() - 1;
    for (Slot& slot : old) {
        if (slot.text.isNull())
            continue;
        // The texts in the table are all different: the first free slot is the one.
        std::size_t index = slot.hash & mask;
        while (!m_slots[index].text.isNull())
            index = (index + 1) & mask;
        m_slots[index] = std::move(slot);
    }
}

} // namespace quorl
