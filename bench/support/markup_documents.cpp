/*
 * Builds markup text of any requested length by repeating one numbered section, whose line count
 * sets how many are needed.
 */
#include "markup_documents.h"

namespace quorl::bench {

namespace {

// Has to equal the lines that section() writes.
constexpr int kSectionLines = 6;

QString section(int index)
{
    const QString n = QString::number(index);
    return QStringLiteral("Column gap:8 padding:[16, 24] // section ") + n +
           QStringLiteral("\n  Text 'Item ") + n +
           QStringLiteral(" title' size:14 color:0xFF202020\n"
                          "  Row spacing:4 align:center\n"
                          "    Icon name:'star' size:{base * 2}\n"
                          "    Text $'Count: ${items.length}' weight:bold\n"
                          "  Button label:'Open' onTap:(item) {open(item, ") +
           n + QStringLiteral(")}\n");
}

} // namespace

QString generatedMarkupDocument(int lines)
{
    QString text;
    // The count rounds up to whole sections: 13 lines give three, 18 lines in all.
    for (int index = 0; index * kSectionLines < lines; ++index)
        text += section(index);
    return text;
}

} // namespace quorl::bench
