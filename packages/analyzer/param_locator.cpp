#include "analyzer/param_locator.h"

#include "analyzer/char_search.h"
#include "diagnostics/source_map.h"

#include <algorithm>

namespace quorl {

namespace {

// White space as script-language patterns read "\s": the ASCII blanks plus the Unicode spaces and
// line separators.
bool isScriptWhiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || u == u'\n' || u == 0x0B || u == u'\f' || u == u'\r' || u == u' ' ||
           u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 ||
           u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

// The first place in source[start, end) where `name` followed by ":" stands at the segment's
// start or after a white-space character (the name is matched literally); -1 when there is none.
int findParamName(const QString& source, int start, int end, const QString& name)
{
    const QStringView segment = QStringView(source).mid(start, end - start);
    // Each place of the name, and then its colon: no "name:" text is made for the search. An
    // empty name stands before every colon.
    const qsizetype colon = name.size();
    qsizetype from = 0;
    while (true) {
        const qsizetype at =
            name.isEmpty() ? segment.indexOf(u':', from) : indexOfText(segment, name, from);
        if (at < 0)
            return -1;
        if (at + colon < segment.size() && segment[at + colon] == u':' &&
            (at == 0 || isScriptWhiteSpace(segment[at - 1])))
            return start + int(at);
        from = at + 1;
    }
}

} // namespace

std::optional<ParamValueSpan> locateParamValue(const SourceMap& map, const QString& source,
                                               const SourceRange& range, const QString& name)
{
    const int length = int(source.size());
    const int start = range.start.offset;
    if (start < 0 || start >= length)
        return std::nullopt;
    const int end = std::clamp(range.end.offset, start, length);

    const int nameStart = findParamName(source, start, end, name);
    if (nameStart < 0)
        return std::nullopt;
    const int nameEnd = nameStart + int(name.size());
    int i = nameEnd + 1; // past the colon
    while (i < length && (source[i] == u' ' || source[i] == u'\t'))
        ++i;
    const int valueStart = i;
    const int valueEnd = scanValueEnd(source, valueStart, length);
    return ParamValueSpan{map.rangeOf(nameStart, nameEnd), map.rangeOf(valueStart, valueEnd)};
}

std::optional<ParamValueSpan> locateParamValueDeep(const SourceMap& map, const QString& source,
                                                   const std::vector<int>& paramLineOffsets,
                                                   const SourceRange& range, const QString& name)
{
    if (std::optional<ParamValueSpan> own = locateParamValue(map, source, range, name))
        return own;
    for (const int lineOffset : paramLineOffsets) {
        const qsizetype lineBreak = source.indexOf(u'\n', lineOffset);
        const int lineEnd = lineBreak < 0 ? int(source.size()) : int(lineBreak);
        if (std::optional<ParamValueSpan> found =
                locateParamValue(map, source, map.rangeOf(lineOffset, lineEnd), name))
            return found;
    }
    return std::nullopt;
}

int scanValueEnd(const QString& text, int start, int end)
{
    end = std::min(end, int(text.size()));
    if (start < 0 || start >= end)
        return start;
    const QChar first = text[start];
    if (first == u'"' || first == u'\'') {
        // No escapes: the value ends at the next quote of the same kind.
        for (int i = start + 1; i < end; ++i) {
            if (text[i] == first)
                return i + 1;
        }
        return end;
    }
    if (first == u'{') {
        int depth = 0;
        for (int i = start; i < end; ++i) {
            if (text[i] == u'{') {
                ++depth;
            } else if (text[i] == u'}') {
                if (depth == 1)
                    return i + 1;
                --depth;
            }
        }
        return end;
    }
    for (int i = start; i < end; ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\n')
            return i;
    }
    return end;
}

} // namespace quorl
