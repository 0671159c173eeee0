#include "analyzer/document_measures.h"

namespace quorl {

int quorlLineCount(const QString& source)
{
    const int breaks = int(source.count(u'\n'));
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
