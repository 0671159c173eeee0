/*
 * Writes a value as canonical JSON text by walking it recursively and appending to one string.
 * write() handles structure and numbers and hands keys and texts to writeString();
 * canonicalJsonBytes() encodes the finished text as UTF-8. Signed texts depend on equal values
 * giving equal bytes, so a change to sorting, separators or escapes changes what is signed.
 */
#include "shell/canonical_json.h"

#include "base/value_map.h"

#include <algorithm>

namespace quorl {

namespace {

// The outermost value has depth 0, so a value at depth 64 is still written and one at depth 65
// fails. This also bounds the recursion.
constexpr int kCanonicalMaxDepth = 64;

void writeString(QString& out, const QString& text)
{
    out += u'"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'"':
            out += u"\\\"";
            continue;
        case u'\\':
            out += u"\\\\";
            continue;
        case 0x08:
            out += u"\\b";
            continue;
        case 0x09:
            out += u"\\t";
            continue;
        case 0x0A:
            out += u"\\n";
            continue;
        case 0x0C:
            out += u"\\f";
            continue;
        case 0x0D:
            out += u"\\r";
            continue;
        default:
            break;
        }
        const bool high = QChar::isHighSurrogate(c);
        const bool low = QChar::isLowSurrogate(c);
        const bool paired = (high && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) ||
                            (low && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()));
        if (c < 0x20 || ((high || low) && !paired)) {
            out += u"\\u" + QString::number(c, 16).rightJustified(4, u'0');
            continue;
        }
        out += QChar(c);
    }
    out += u'"';
}

Result<void> write(QString& out, const Value& value, int depth)
{
    const auto unrepresentable = [] {
        return fail(QStringLiteral("argument"),
                    QStringLiteral("not representable in canonical JSON"),
                    Value(QStringLiteral("value")));
    };
    if (depth > kCanonicalMaxDepth)
        return unrepresentable();
    switch (value.type()) {
    case Value::Type::Null:
        out += u"null";
        return {};
    case Value::Type::Bool:
        out += value.toBool() ? u"true" : u"false";
        return {};
    case Value::Type::Int:
        out += QString::number(value.toInt());
        return {};
    case Value::Type::String:
        writeString(out, value.toString());
        return {};
    case Value::Type::List: {
        out += u'[';
        bool first = true;
        for (const Value& item : *value.toList()) {
            if (!first)
                out += u',';
            first = false;
            TRY(write(out, item, depth + 1));
        }
        out += u']';
        return {};
    }
    case Value::Type::Map: {
        // Holds pointers to the items instead of copies; they stay valid because the map is not
        // changed during the writing.
        std::vector<std::pair<QString, const Value*>> entries;
        for (const auto& [key, item] : *value.toMap()) {
            if (!key.isString())
                return unrepresentable();
            entries.emplace_back(key.toString(), &item);
        }
        // QString's operator< compares UTF-16 code units, as the canonical order needs.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        out += u'{';
        bool first = true;
        for (const auto& [key, item] : entries) {
            if (!first)
                out += u',';
            first = false;
            writeString(out, key);
            out += u':';
            TRY(write(out, *item, depth + 1));
        }
        out += u'}';
        return {};
    }
    default:
        return unrepresentable();
    }
}

} // namespace

Result<QString> canonicalJson(const Value& value)
{
    QString out;
    // A failure may leave half a text in out, which is dropped here with the error returned.
    TRY(write(out, value, 0));
    return out;
}

Result<QByteArray> canonicalJsonBytes(const Value& value)
{
    TRY_ASSIGN(text, canonicalJson(value));
    // Unpaired surrogates are already ASCII escapes by now, so the encoding has nothing to replace
    // and no two texts fall together.
    return text.toUtf8();
}

} // namespace quorl
