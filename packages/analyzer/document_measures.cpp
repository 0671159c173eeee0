#include "analyzer/document_measures.h"

namespace quorl {

int quorlLineCount(const QString& source)
{
    // From break to break: Qt searches for one character with vector instructions but counts
    // one without, at three times the cost.
    int breaks = 0;
    for (qsizetype at = source.indexOf(u'\n'); at >= 0; at = source.indexOf(u'\n', at + 1))
        ++breaks;
    return source.endsWith(u'\n') ? breaks : breaks + 1;
}

qsizetype quorlByteSize(const QString& source)
{
    return source.toUtf8().size();
}

bool quorlFitsOneReply(const QString& source)
{
    return quorlLineCount(source) <= kOneReplyMaxLines &&
           quorlByteSize(source) <= kOneReplyMaxBytes;
}

} // namespace quorl
