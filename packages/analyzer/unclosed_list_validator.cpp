#include "analyzer/unclosed_list_validator.h"

#include "analyzer/expression_scan.h"
#include "diagnostics/source_map.h"

#include <vector>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

// The offset of the first "[" the line leaves open, or -1. A brace or a string that goes on past
// the line ends the look: what follows belongs to it.
int unclosedBracketOn(const QString& source, int start, int end)
{
    std::vector<int> open;
    for (int i = start; i < end; ++i) {
        const QChar c = source[i];
        if (c == u'/' && i + 1 < end && source[i + 1] == u'/')
            break;
        if (c == u'\'' || c == u'"') {
            const int after = expression_scan::skipString(source, i);
            if (after > end)
                return -1;
            i = after - 1;
        } else if (c == u'{') {
            const int close = expression_scan::closingBrace(source, i, end);
            if (close < 0)
                return -1;
            i = close;
        } else if (c == u'[') {
            open.push_back(i);
        } else if (c == u']' && !open.empty()) {
            open.pop_back();
        }
    }
    return open.empty() ? -1 : open.front();
}

} // namespace

void UnclosedListValidator::validate(const SourceText& text,
                                     std::vector<Diagnostic>& diagnostics) const
{
    const QString& source = text.source;
    if (!source.contains(u'['))
        return;
    int lineStart = 0;
    while (lineStart <= source.size()) {
        int lineEnd = int(source.indexOf(u'\n', lineStart));
        if (lineEnd < 0)
            lineEnd = int(source.size());
        const int at = unclosedBracketOn(source, lineStart, lineEnd);
        if (at >= 0) {
            diagnostics.push_back(Diagnostic{
                DiagnosticSeverity::error, text.map.rangeOf(at, at + 1),
                u"This '[' is not closed on its line, so the list is dropped with the rest of "
                u"the line. Close it with ']' on the same line."_s,
                u"unclosed_list"_s,
                u"Эта «[» не закрыта в своей строке, и список пропадает вместе с остатком "
                u"строки. Закройте её «]» в той же строке."_s});
        }
        lineStart = lineEnd + 1;
    }
}

} // namespace quorl
