#include "base/text_pool.h"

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

void TextPool::startBlock()
{
    auto [header, data] = QTypedArrayData<char16_t>::allocate(kBlockUnits);
    m_block = QString(QString::DataPointer(header, data, 0));
    m_used = 0;
}

} // namespace quorl
