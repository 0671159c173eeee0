#include "web_render/action_script.h"

namespace quorl {

QString scriptStringLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += u'\'';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            literal += QStringLiteral("\\\\");
            break;
        case u'\'':
            literal += QStringLiteral("\\'");
            break;
        case u'\n':
            literal += QStringLiteral("\\n");
            break;
        case u'\r':
            literal += QStringLiteral("\\r");
            break;
        case u'<':
            literal += QStringLiteral("\\x3C");
            break;
        case 0x2028:
            literal += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            literal += QStringLiteral("\\u2029");
            break;
        default:
            literal += c;
        }
    }
    literal += u'\'';
    return literal;
}

std::optional<QString> stringActionOnclick(const QString& action)
{
    if (action.startsWith(QLatin1String("navigate:"))) {
        QString path = action.mid(9);
        path.remove(u'\'');
        if (path.startsWith(u'/'))
            path.remove(0, 1);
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
