/*
 * Turns language tags into Locale values and picks the toolkit's built-in texts and reading
 * direction from the language code. A widget asks through stringsOf, which finds the nearest
 * Localizations above it, takes its locale and returns one of two constant text tables. The lookup
 * also registers the widget as a dependent, so a changed locale reaches it.
 */
#include "toolkit/widgets/localizations.h"

#include <QStringList>

namespace tk {

Locale Locale::fromTag(const QString& tag)
{
    // "ru_RU.UTF-8@variant" and "ru-RU" both name Russian in Russia.
    QString name = tag.section(u'.', 0, 0).section(u'@', 0, 0);
    // POSIX names separate with an underscore and BCP 47 tags with a hyphen; after this one split
    // handles both.
    name.replace(u'_', u'-');
    const QStringList parts = name.split(u'-', Qt::SkipEmptyParts);
    // An empty tag and the "C" and "POSIX" locales name no language, so they give the default
    // Locale, "en" without a country.
    if (parts.isEmpty() || parts.front() == u"C" || parts.front() == u"POSIX")
        return {};
    Locale locale{parts.front().toLower(), {}};
    // Only a two-character second part counts as a country: "zh-Hans-CN" gives "zh" with no
    // country, since its second part is "Hans".
    if (parts.size() > 1 && parts[1].size() == 2)
        locale.countryCode = parts[1].toUpper();
    return locale;
}

QString Locale::toTag() const
{
    return countryCode.isEmpty() ? languageCode : languageCode + u'-' + countryCode;
}

TextDirection Locale::textDirection() const
{
    // The match is exact, so it needs the lower-case code that fromTag produces.
    static const QStringList rightToLeft = {u"ar"_qs, u"he"_qs, u"fa"_qs, u"ur"_qs};
    return rightToLeft.contains(languageCode) ? TextDirection::rtl : TextDirection::ltr;
}

namespace {

const ToolkitStrings kEnglish{
    .okButtonLabel = u"OK"_qs,
    .cancelButtonLabel = u"Cancel"_qs,
    .closeButtonLabel = u"Close"_qs,
    .backButtonTooltip = u"Back"_qs,
    .openAppDrawerTooltip = u"Open navigation menu"_qs,
    .copyButtonLabel = u"Copy"_qs,
    .cutButtonLabel = u"Cut"_qs,
    .pasteButtonLabel = u"Paste"_qs,
    .selectAllButtonLabel = u"Select all"_qs,
    .searchFieldLabel = u"Search"_qs,
    .moreButtonTooltip = u"More"_qs,
    .continueButtonLabel = u"Continue"_qs,
    .deleteButtonTooltip = u"Delete"_qs,
};

const ToolkitStrings kRussian{
    .okButtonLabel = u"ОК"_qs,
    .cancelButtonLabel = u"Отмена"_qs,
    .closeButtonLabel = u"Закрыть"_qs,
    .backButtonTooltip = u"Назад"_qs,
    .openAppDrawerTooltip = u"Открыть меню навигации"_qs,
    .copyButtonLabel = u"Копировать"_qs,
    .cutButtonLabel = u"Вырезать"_qs,
    .pasteButtonLabel = u"Вставить"_qs,
    .selectAllButtonLabel = u"Выбрать все"_qs,
    .searchFieldLabel = u"Поиск"_qs,
    .moreButtonTooltip = u"Ещё"_qs,
    .continueButtonLabel = u"Продолжить"_qs,
    .deleteButtonTooltip = u"Удалить"_qs,
};

} // namespace

const ToolkitStrings& ToolkitStrings::forLocale(const Locale& locale)
{
    return locale.languageCode == u"ru" ? kRussian : kEnglish;
}

bool ToolkitStrings::isSupported(const Locale& locale)
{
    // Keep this in step with forLocale, which picks the tables.
    return locale.languageCode == u"en" || locale.languageCode == u"ru";
}

Locale Localizations::localeOf(BuildContext& context)
{
    const Localizations* found = context.dependOn<Localizations>();
    return found ? found->m_locale : Locale{};
}

const ToolkitStrings& Localizations::stringsOf(BuildContext& context)
{
    return ToolkitStrings::forLocale(localeOf(context));
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Localizations)
