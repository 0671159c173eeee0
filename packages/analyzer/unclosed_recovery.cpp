#include "analyzer/unclosed_recovery.h"

#include "analyzer/char_search.h"
#include "analyzer/expression_scan.h"
#include "analyzer/line_text.h"
#include "diagnostics/source_map.h"

namespace quorl {

namespace {

// How many spanning braces and strings are judged before the recovery gives up: each judgement
// reads the rest of the document once.
constexpr int kMaxJudgements = 64;

int lineEndAt(const QString& text, int at)
{
    const qsizetype lineBreak = text.indexOf(u'\n', at);
    return lineBreak < 0 ? int(text.size()) : int(lineBreak);
}

bool opensTemplate(const QString& text, int at)
{
    return text[at] == u'$' && at + 1 < text.size() && isQuoteChar(text[at + 1]);
}

// One past the end of the brace expression, template string or literal that opens at `at`, or
// -1 when the text ends inside it, read with the analyzer's one scanner.
int constructEnd(const QString& text, int at)
{
    if (isQuoteChar(text[at]))
        return expression_scan::literalEnd(text, at).value_or(-1);
    if (text[at] == u'{') {
        const int close = expression_scan::closingBrace(text, at, int(text.size()));
        return close < 0 ? -1 : close + 1;
    }
    return expression_scan::stringEnd(text, at + 1).value_or(-1);
}

// The offset of the next brace or string that opens outside every other from `from`, or -1.
// A "//" outside them comments out the rest of its line.
int nextOpener(const QString& text, int from)
{
    const int length = int(text.size());
    int i = from;
    while (i < length) {
        const QChar c = text[i];
        if (c == u'/' && i + 1 < length && text[i + 1] == u'/') {
            i = lineEndAt(text, i);
            continue;
        }
        if (c == u'{' || isQuoteChar(c) || opensTemplate(text, i))
            return i;
        i = int(nextOf<u'/', u'{', u'"', u'\'', u'$'>(text, i + 1));
    }
    return -1;
}

// Whether the text from `from` ends inside a brace or a string.
bool endsInside(const QString& text, int from)
{
    int i = from;
    for (;;) {
        const int at = nextOpener(text, i);
        if (at < 0)
            return false;
        i = constructEnd(text, at);
        if (i < 0)
            return true;
    }
}

void blankRestOfLine(QString& text, int from, int lineEnd)
{
    for (int i = from; i < lineEnd; ++i) {
        if (text[i] != u'\r')
            text[i] = u' ';
    }
}

} // namespace

UnclosedRecovery recoverUnclosedOpeners(const QString& source)
{
    UnclosedRecovery recovery{source, {}};
    QString& text = recovery.text;
    if (!endsInside(text, 0))
        return recovery;
    int judgements = 0;
    int i = 0;
    while (judgements < kMaxJudgements) {
        const int at = nextOpener(text, i);
        if (at < 0)
            break;
        const int end = constructEnd(text, at);
        const int lineEnd = lineEndAt(text, at);
        if (end >= 0 && end <= lineEnd) {
            i = end;
            continue;
        }
        ++judgements;
        // A string or brace closed on a later line is the culprit when, cut at its line end, the
        // rest of the document closes properly.
        if (end >= 0 && endsInside(text, lineEnd)) {
            i = end;
            continue;
        }
        recovery.openers.push_back({at, text[at] == u'$' ? text[at + 1] : text[at]});
        blankRestOfLine(text, at, lineEnd);
        if (!endsInside(text, lineEnd))
            break;
        i = lineEnd;
    }
    return recovery;
}

std::pair<QString, QString> unclosedOpenerMessages(QChar opener)
{
    if (opener == u'{')
        return {QStringLiteral("This '{' is never closed, so the expression swallows every line "
                               "after it. Close it with '}'."),
                QStringLiteral("Эта «{» не закрыта, и выражение проглатывает все строки после "
                               "неё. Закройте её знаком «}».")};
    return {QStringLiteral("This quote is never closed, so the string swallows every line after "
                           "it. Close it on its line."),
            QStringLiteral("Кавычка не закрыта, и строка проглатывает все строки после неё. "
                           "Закройте её на этой же строке.")};
}

Diagnostic unclosedOpenerFinding(const SourceMap& map, int offset, QChar opener)
{
    auto [message, messageRu] = unclosedOpenerMessages(opener);
    return Diagnostic{DiagnosticSeverity::error, map.rangeOf(offset, offset + 1),
                      std::move(message), QStringLiteral("parse_error"), std::move(messageRu)};
}

} // namespace quorl
