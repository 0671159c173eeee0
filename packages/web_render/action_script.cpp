/*
 * Turns action texts into page script, either as onclick text chosen at build time or as a
 * fragment that makes the choice in the browser. Both sort by prefix: "navigate:" sets
 * location.href behind window.QUORL_PREFIX, "form:" goes to R$form.act, and other text is a key
 * into window.R$act. The build-time path quotes its texts through one escape table, which the
 * measuring and the writing function share so that their lengths agree.
 */
#include "web_render/action_script.h"

#include <cstring>

namespace quorl {

namespace {

// How a character is written inside a single-quoted script string; null where it stands as
// itself. A line break or a line separator would end the string; "<" is escaped so that no text
// can close the script element.
const char* scriptEscapeOf(char16_t c)
{
    switch (c) {
    case u'\\':
        return "\\\\";
    case u'\'':
        return "\\'";
    case u'\n':
        return "\\n";
    case u'\r':
        return "\\r";
    case u'<':
        return "\\x3C";
    case 0x2028:
        return "\\u2028";
    case 0x2029:
        return "\\u2029";
    default:
        return nullptr;
    }
}

} // namespace

QString scriptStringLiteral(const QString& text)
{
    // Measured first, then written in place: one allocation, however many escapes.
    QString literal(scriptStringLiteralLength(text), Qt::Uninitialized);
    writeScriptStringLiteral(literal.data(), text);
    return literal;
}

qsizetype scriptStringLiteralLength(QStringView text)
{
    // The 2 is for the quotes, and an escape adds its length less the character it replaces: "a<b"
    // gives 3 + 2 + 3 = 8.
    qsizetype length = text.size() + 2;
    for (const QChar c : text) {
        if (const char* escape = scriptEscapeOf(c.unicode()))
            length += qsizetype(std::strlen(escape)) - 1;
    }
    return length;
}

// Writes no terminating null and checks no bounds, so `out` needs room for
// scriptStringLiteralLength(text) characters.
QChar* writeScriptStringLiteral(QChar* out, QStringView text)
{
    *out++ = u'\'';
    for (const QChar c : text) {
        if (const char* escape = scriptEscapeOf(c.unicode())) {
            while (*escape)
                *out++ = QLatin1Char(*escape++);
        } else {
            *out++ = c;
        }
    }
    *out++ = u'\'';
    return out;
}

std::optional<QString> stringActionOnclick(const QString& action)
{
    if (action.startsWith(QLatin1String("navigate:"))) {
        QString path = action.mid(9);
        path.remove(u'\'');
        if (path.startsWith(u'/'))
            path.remove(0, 1);
        // One leading slash is already gone, so "/about" passes as "about", while "//host" is
        // still "/host" here and is refused. Quotes are removed earlier, so "/'/host" is caught
        // too.
        if (path.startsWith(u'/') || path.startsWith(u'\\'))
            return std::nullopt;
        return QStringLiteral("location.href=(window.QUORL_PREFIX||'')+") +
               scriptStringLiteral(u'/' + path);
    }
    if (action.startsWith(QLatin1String("form:")))
        return QStringLiteral("R$form.act(this, ") + scriptStringLiteral(action) + u')';
    return QStringLiteral("var _a=window.R$act&&window.R$act[") + scriptStringLiteral(action) +
           QStringLiteral("];if(_a)_a()");
}

QString runtimeActionJs(const QString& valueJs, const QString& elementJs)
{
    // The value is evaluated once, into _a; `elementJs` is pasted in as an expression, not quoted.
    return QStringLiteral("var _a = ") + valueJs +
           QStringLiteral(
               "; if (typeof _a === \"string\" && _a !== \"\") { if (_a.indexOf(\"navigate:\") "
               "=== 0) { var _p = _a.slice(9); if (_p[0] !== \"/\") _p = \"/\" + _p; if (_p[1] !== "
               "\"/\" && _p[1] !== \"\\\\\") location.href = (window.QUORL_PREFIX || \"\") + _p; } "
               "else if (_a.indexOf(\"form:\") === 0) { if "
               "(typeof R$form !== \"undefined\") R$form.act(") +
           elementJs +
           QStringLiteral(", _a); } else { var _h = window.R$act && window.R$act[_a]; if (_h) "
                          "_h(); } }");
}

} // namespace quorl
