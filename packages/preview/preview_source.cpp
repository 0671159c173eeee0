/*
 * Works out what the preview should show and words the messages for when it cannot. The path
 * picked by previewEntryPath() can be turned into a page name by pageNameOf(), and previewTarget()
 * combines such a name with whether a source is chosen. An absent source stands for the active tab
 * throughout. Nothing is kept between calls.
 */
#include "preview/preview_source.h"

#include <QDir>

namespace quorl {

std::optional<QString> previewEntryPath(const std::optional<QString>& configEntry,
                                        const std::optional<QString>& filePath)
{
    if (configEntry && !configEntry->isEmpty())
        return configEntry;
    if (filePath && !filePath->isEmpty())
        return filePath;
    return std::nullopt;
}

std::optional<QString> pageNameOf(const std::optional<QString>& path,
                                  const std::optional<QString>& projectRoot)
{
    if (!path || !projectRoot || path->isEmpty() || projectRoot->isEmpty())
        return std::nullopt;
    QString relative = QDir(*projectRoot).relativeFilePath(*path);
    relative.replace(u'\\', u'/');
    // A path outside the root comes out starting with "../" and fails here. For /p/quorl/a.quorl
    // under /p, the two cuts of six characters take off "quorl/" and ".quorl" and leave "a".
    if (!relative.startsWith(u"quorl/"))
        return std::nullopt;
    relative.remove(0, 6);
    if (relative.endsWith(u".quorl"))
        relative.chop(6);
    return relative;
}

PreviewTarget previewTarget(bool hasSource, const std::optional<QString>& pageName,
                            const std::optional<QString>& filePath)
{
    const std::optional<QString> page = pageName && !pageName->isEmpty() ? pageName : std::nullopt;
    // The page is present but empty, which asks for the site's first page; the absent followPage
    // leaves no page to follow when the active tab changes.
    if (hasSource)
        return {QString(), std::nullopt, false};
    // The last flag rests on the file, not on the page: an open file outside "quorl/" has no page
    // name, yet the flag stays false.
    return {page, page, !filePath || filePath->isEmpty()};
}

QString previewNothingToShowHint(const QStringList& names)
{
    static const QString kOpenFile =
        u"откройте файл — `quorl_open_tab {path:\"quorl/<screen>.quorl\"}`"_qs;
    if (names.isEmpty())
        return u"Показывать нечего: источник превью — «Active tab», а открытых вкладок нет. "
               u"Конфигураций в project.json тоже нет, поэтому "_qs +
               kOpenFile + u"."_qs;
    QString hint = u"Показывать нечего: источник превью — «Active tab», а открытых вкладок нет. "
                   u"Наведите превью на точку входа — `quorl_set_preview_source {source:\""_qs +
                   names.first() + u"\"}`"_qs;
    if (names.size() >= 2)
        hint += u" (ещё: "_qs + names.mid(1).join(u", "_qs) + u")"_qs;
    return hint + u" — либо "_qs + kOpenFile + u"."_qs;
}

std::optional<std::pair<std::optional<QString>, QString>>
previewSourceAfterManifestChange(const QStringList& names, const std::optional<QString>& source,
                                 const std::optional<QString>& selected)
{
    if (!source || names.contains(*source))
        return std::nullopt;
    std::optional<QString> next;
    // With names a and b and a lost source c, a selected b wins, while a selected d, also gone,
    // gives a. With no names next stays empty, meaning the active tab, and a pair is still
    // returned.
    if (selected && names.contains(*selected))
        next = selected;
    else if (!names.isEmpty())
        next = names.first();
    const QString target = next ? u"«"_qs + *next + u"»"_qs
                                : u"«Active tab» (конфигураций в project.json не осталось)"_qs;
    return std::make_pair(next, u"Источника превью «"_qs + *source +
                                    u"» больше нет в project.json — превью переключено на "_qs +
                                    target + u"."_qs);
}

// Like the two functions after it, only formats the names it is given; the caller has already
// found the configuration or its entry missing.
QString missingConfigurationLine(const QString& source)
{
    return u"[warn] configuration \""_qs + source + u"\" is not in project.json"_qs;
}

QString standInConfigurationLine(const QString& source, const QString& shown)
{
    return u"[warn] configuration \""_qs + source + u"\" is not in project.json — showing \""_qs +
           shown + u"\""_qs;
}

QString entryPointNotFoundLine(const QString& source)
{
    return u"[warn] entry point not found for configuration \""_qs + source + u"\""_qs;
}

} // namespace quorl
