#include "analyzer/compression/quorl_compressor.h"

#include "analyzer/analysis_result.h"
#include "analyzer/analyzing_observer.h"
#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"

#include <QRegularExpression>
#include <QSet>

#include <exception>
#include <optional>
#include <vector>

namespace quorl {

namespace {

// A text written bare would read back as something else: a number, a word of the language, a
// reference-free expression, a comment, or several tokens.
bool needsQuotes(const QString& text)
{
    static const QRegularExpression numberLike(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (text.isEmpty() || text == u"true" || text == u"false" || text == u"null")
        return true;
    if (text.startsWith(u'{') || text.startsWith(u'[') || text.startsWith(QStringLiteral("//")) ||
        text.startsWith(u'#'))
        return true;
    for (const QChar c : text) {
        if (c.isSpace() || c == u':' || c == u'"' || c == u'\'' || c == u'\\')
            return true;
    }
    return numberLike.match(text).hasMatch();
}

QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// "300ms", or "1.5ms" for a part of a millisecond; the parser keeps whole microseconds.
QString durationText(Duration duration)
{
    const std::int64_t microseconds = duration.microseconds;
    const std::int64_t magnitude = microseconds < 0 ? -microseconds : microseconds;
    QString text = microseconds < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 1000);
    if (const std::int64_t part = magnitude % 1000) {
        QString digits = QString::number(part).rightJustified(3, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return text + QStringLiteral("ms");
}

QString valueText(const Value& value, int depth = 0)
{
    // Lists nest as deep as the parser let them; far down they are written in the value's own
    // text form.
    constexpr int kMaxListDepth = 64;
    if (value.isList() && depth < kMaxListDepth) {
        QStringList items;
        for (const Value& item : *value.toList())
            items.append(valueText(item, depth + 1));
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    if (value.isMap() && depth < kMaxListDepth) {
        QStringList entries;
        for (const auto& [key, item] : *value.toMap())
            entries.append(valueText(key, depth + 1) + QStringLiteral(": ") +
                           valueText(item, depth + 1));
        return u'[' + entries.join(QStringLiteral(", ")) + u']';
    }
    if (value.isDuration())
        return durationText(value.toDuration());
    if (value.isString()) {
        const QString& text = value.toString();
        // References are written bare, as the parser keeps them.
        const bool reference =
            text.size() > 1 && (text[0] == u'$' || text[0] == u'@') && !text.contains(u' ');
        return reference || !needsQuotes(text) ? text : quoted(text);
    }
    return valueToText(value);
}

class Writer {
public:
    explicit Writer(const QString& source)
        : m_source(source)
    {}

    // The element's line: its name (an object item as ":#"), then its named and positional
    // values; object values are lines of their own below it.
    QString lineOf(const QuorlElement& element) const
    {
        QString line = headOf(element);
        const ValueMap& raw = element.mountInitializeParams();
        for (const auto& [key, value] : element.params()) {
            if (elementOf(value))
                continue;
            const QString name = key.isString() ? key.toString() : valueToText(key);
            const Value declared(u'@' + name);
            // "@name:value" declarations and "@"/"$" texts keep the form they were written in.
            if (const Value* text = raw.find(declared)) {
                line += QStringLiteral(" @") + name + u':' + rawText(element, declared, *text);
            } else if (const Value* text = raw.find(key)) {
                line += u' ' + name + u':' + rawText(element, key, *text);
            } else {
                line += u' ' + name + u':' + written(element, key, value);
            }
        }
        const ValueList& positional = element.positionalParams();
        for (std::size_t i = 0; i < positional.size(); ++i) {
            if (elementOf(positional[i]))
                continue;
            const Value key{std::int64_t(i)};
            const Value* text = raw.find(key);
            line +=
                u' ' + (text ? rawText(element, key, *text) : written(element, key, positional[i]));
        }
        // Where a macro's use puts its child lines.
        if (element.isChild())
            line += QStringLiteral(" child");
        return line;
    }

private:
    QString headOf(const QuorlElement& element) const
    {
        if (element.isObjectElement() &&
            static_cast<const QuorlObjectElement&>(element).isListItem())
            return QStringLiteral(":#");
        return element.name();
    }

    QString rawText(const QuorlElement& element, const Value& key, const Value& text) const
    {
        if (const std::optional<QString> expression = expressionText(element, key))
            return *expression;
        return text.isString() ? text.toString() : valueText(text);
    }

    QString written(const QuorlElement& element, const Value& key, const Value& value) const
    {
        if (const std::optional<QString> expression = expressionText(element, key))
            return *expression;
        if (key.isString()) {
            if (const std::optional<QString> declared =
                    expressionText(element, Value(u'@' + key.toString())))
                return *declared;
        }
        return valueText(value);
    }

    std::optional<QString> expressionText(const QuorlElement& element, const Value& key) const
    {
        for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
            if (entry.key != key)
                continue;
            const qsizetype start = qsizetype(entry.textStart());
            const qsizetype end = qsizetype(entry.textEnd());
            // A callback's argument list stands before its braces.
            const QString arguments =
                entry.isCallback()
                    ? u'(' + entry.argumentNames().join(QStringLiteral(", ")) + QStringLiteral(") ")
                    : QString();
            if (start >= 0 && start < end && end <= m_source.size())
                return arguments + m_source.mid(start, end - start);
            return arguments + u'{' + entry.tokens().join(u' ') + u'}';
        }
        return std::nullopt;
    }

    const QString& m_source;
};

} // namespace

const QuorlCompressor& QuorlCompressor::instance()
{
    static const QuorlCompressor compressor;
    return compressor;
}

Result<QString> QuorlCompressor::decompress(const QString& text) const
{
    try {
        const AnalysisResult analysis = AnalyzingParser::parse(text);
        const QuorlRootElement* root = analysis.root().get();
        // Every line the parser read, in document order, at the level its written depth gives
        // (the tree itself would show macro bodies copied into their uses).
        QSet<const QuorlElement*> written;
        std::vector<std::int64_t> open;
        QStringList lines;
        bool first = true;
        for (const ElementRanges::Entry& entry : analysis.ranges().entries()) {
            const QuorlElement& element = *entry.element;
            const bool packedHeader =
                first && root && root->isPacked() && element.name() == u"#packed";
            first = false;
            // A line that only added to an element already written is part of its line.
            if (packedHeader || written.contains(&element))
                continue;
            written.insert(&element);
            while (!open.empty() && open.back() >= element.lineDepth())
                open.pop_back();
            const int depth = int(open.size());
            open.push_back(element.lineDepth());
            lines.append(QString(depth * 2, u' ') + Writer(text).lineOf(element));
        }
        return lines.join(u'\n');
    } catch (const std::exception& error) {
        return fail(QStringLiteral("markup.parse"), QString::fromUtf8(error.what()));
    }
}

} // namespace quorl
