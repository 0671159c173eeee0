#include "analyzer/document_measures.h"

#include "analyzer/char_search.h"

namespace quorl {

int quorlLineCount(const QString& source)
{
    // Counted eight characters a step: Qt counts one character a step, and a search from break
    // to break costs a call per line.
    const int breaks = int(countOf<u'\n'>(source));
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
