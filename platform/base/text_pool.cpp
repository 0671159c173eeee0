#include "base/text_pool.h"

#include <QHashFunctions>

#include <algorithm>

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

TextTable::TextTable()
    : m_slots(64)
{}

QString TextTable::text(QStringView characters)
{
    if (characters.size() > kMaxSharedUnits)
        return m_pool.copy(characters);
    QString& slot = slotFor(characters);
    if (!slot.isNull())
        return slot;
    QString made = m_pool.copy(characters);
    if (m_count < kMaxTexts) {
        slot = made;
        if (++m_count * 2 > m_slots.size())
            grow();
    }
    return made;
}

QString& TextTable::slotFor(QStringView characters)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = qHash(characters) & mask;
    while (!m_slots[slot].isNull() && QStringView(m_slots[slot]) != characters)
        slot = (slot + 1) & mask;
    return m_slots[slot];
}

void TextTable::grow()
{
    std::vector<QString> old = std::exchange(m_slots, std::vector<QString>(m_slots.size() * 2));
    for (QString& text : old) {
        if (!text.isNull())
            slotFor(text) = std::move(text);
    }
}

} // namespace quorl
