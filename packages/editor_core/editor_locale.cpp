/*
 * Reduces a locale name, given or taken from the platform, to a lower-case language code.
 */
#include "editor_core/editor_locale.h"

#include <QLocale>

namespace quorl {

QString languagePart(const QString& locale)
{
    const QString trimmed = locale.trimmed();
    // Starts at the full length, so a name without a separator is kept whole; otherwise the
    // earlier separator wins: "zh_Hans-CN" is cut at 2 and gives "zh".
    qsizetype cut = trimmed.size();
    for (const QChar separator : {u'-', u'_'}) {
        const qsizetype at = trimmed.indexOf(separator);
        if (at >= 0 && at < cut)
            cut = at;
    }
    const QString language = trimmed.left(cut).toLower();
    if (language == u"iw")
        return u"he"_qs;
    if (language == u"in")
        return u"id"_qs;
    if (language == u"ji")
        return u"yi"_qs;
    return language;
}

QString systemLanguage()
{
    return languagePart(QLocale::system().name());
}

QString editorLocale(const QString& stringsLocale)
{
    const QString chosen = stringsLocale.trimmed();
    if (chosen.isEmpty() || chosen.compare(u"system", Qt::CaseInsensitive) == 0)
        return systemLanguage();
    return languagePart(chosen);
}

} // namespace quorl
