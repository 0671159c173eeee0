/*
 * Checks markup line by line for list literals that will not give a list. For each line,
 * bracketsOn() scans the characters, skipping strings and brace expressions, and returns the
 * offsets worth reporting; UnclosedListCheck turns them into findings. The validator offers that
 * check in two ways: validate() walks the lines by itself, while lineCheck() hands the check out
 * for a walk shared with others.
 */
#include "analyzer/unclosed_list_validator.h"

#include "analyzer/expression_scan.h"
#include "analyzer/line_walk.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/source_map.h"

#include <vector>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

// Offsets here count from the start of the whole source, not of the line, so they go straight to
// the source map.
struct LineBrackets {
    // The first "[" the line leaves open, or -1.
    int unclosed = -1;
    // The braces that open inside a list literal.
    std::vector<int> expressionsInLists;
};

// The list literals of one line. A brace or a string that goes on past the line ends the look:
// what follows belongs to it.
LineBrackets bracketsOn(const QString& source, int start, int end)
{
    LineBrackets found;
    // A stack of the "[" still waiting for their "]", outermost first.
    std::vector<int> open;
    for (int i = start; i < end; ++i) {
        const QChar c = source[i];
        // Leaves the loop instead of returning: a "[" opened before the comment is still unclosed,
        // and a "]" inside the comment doesn't close it.
        if (c == u'/' && i + 1 < end && source[i + 1] == u'/')
            break;
        if (c == u'\'' || c == u'"') {
            const int after = expression_scan::skipString(source, i);
            // Returning here leaves `unclosed` at -1, since the closing "]" may stand after the
            // string on a later line. Braces already found are kept.
            if (after > end)
                return found;
            i = after - 1;
        } else if (c == u'{') {
            const int close = expression_scan::closingBrace(source, i, end);
            if (close < 0)
                return found;
            // A brace expression inside a list literal, not a list inside an expression.
            if (!open.empty())
                found.expressionsInLists.push_back(i);
            // Jumps to the closing brace, so brackets inside the expression never reach the stack.
            i = close;
        } else if (c == u'[') {
            open.push_back(i);
        } else if (c == u']' && !open.empty()) {
            // A "]" with nothing open is passed over.
            open.pop_back();
        }
    }
    // In `a: [1, [2]` the "]" closes the inner "[" at 7, and the one at 3 is reported. With
    // several left open, only the outermost is.
    found.unclosed = open.empty() ? -1 : open.front();
    return found;
}

class UnclosedListCheck final : public LineCheck {
public:
    // Keeps references to the source and the map, so both must outlive the check. The search for
    // "[" is made once here and spares the scan of each line.
    explicit UnclosedListCheck(const SourceText& text)
        : m_source(text.source)
        , m_map(text.map)
        , m_anyList(text.source.contains(u'['))
    {}

    void line(const TextLine& line, std::vector<Diagnostic>& findings) override
    {
        if (!m_anyList)
            return;
        const LineBrackets brackets = bracketsOn(m_source, line.start, line.end());
        for (const int brace : brackets.expressionsInLists) {
            findings.push_back(Diagnostic{
                DiagnosticSeverity::warning, m_map.rangeOf(brace, brace + 1),
                u"A brace expression inside a list literal makes the whole value that "
                u"expression's result, not a list (and `{\"k\": 1}` is no map: braces hold "
                u"expressions). Write the list in markup (`[[k: 1]]`) or as one expression "
                u"(`{listOf(mapOf('k', 1))}`)."_s,
                u"expression_in_list"_s,
                u"Выражение в фигурных скобках внутри списка делает всё значение результатом "
                u"этого выражения, а не списком (и `{\"k\": 1}` — не словарь: в фигурных скобках "
                u"пишут выражения). Запишите список разметкой (`[[k: 1]]`) или одним выражением "
                u"(`{listOf(mapOf('k', 1))}`)."_s});
        }
        // At most one such finding per line, placed after the line's brace findings.
        const int at = brackets.unclosed;
        if (at >= 0) {
            findings.push_back(Diagnostic{
                DiagnosticSeverity::error, m_map.rangeOf(at, at + 1),
                u"This '[' is not closed on its line, so the list is dropped with the rest of "
                u"the line. Close it with ']' on the same line."_s,
                u"unclosed_list"_s,
                u"Эта «[» не закрыта в своей строке, и список пропадает вместе с остатком "
                u"строки. Закройте её «]» в той же строке."_s});
        }
    }

private:
    const QString& m_source;
    const SourceMap& m_map;
    // A page without a "[" has no list to look at.
    const bool m_anyList;
};

} // namespace

void UnclosedListValidator::validate(const SourceText& text,
                                     std::vector<Diagnostic>& diagnostics) const
{
    UnclosedListCheck check(text);
    walkLines(text.source, check, diagnostics);
}

std::unique_ptr<LineCheck> UnclosedListValidator::lineCheck(const SourceText& text) const
{
    // The caller owns the check but must keep the text alive while using it.
    return std::make_unique<UnclosedListCheck>(text);
}

} // namespace quorl
