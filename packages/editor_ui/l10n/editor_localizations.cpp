/*
 * Looks up editor texts by key in a shared source table and returns them in English or Russian.
 * Plain texts go through a hash index, counted texts through a scan of the plural rows and a
 * choice of form by ICU's plural rules; the methods that take values then replace named
 * placeholders in the result. Both catalogues are static objects that differ only in their
 * language. The locale functions at the end normalise a language code and map it to one of those
 * two objects.
 */
#include "editor_ui/l10n/editor_localizations.h"

#include "editor_ui/l10n/editor_texts.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <QHash>

#include <memory>

namespace quorl {

namespace {

using editor_texts::PluralRow;
using editor_texts::TextRow;

// Built on the first call and then only read. Keys and row pointers refer into the source table,
// so the table must outlive the index. Should a key occur twice, the later row replaces the
// earlier one.
const QHash<QStringView, const TextRow*>& textIndex()
{
    static const QHash<QStringView, const TextRow*> index = [] {
        QHash<QStringView, const TextRow*> rows;
        for (const TextRow& row : editor_texts::textRows())
            rows.insert(QStringView(row.key), &row);
        return rows;
    }();
    return index;
}

// A linear scan in which the first row with the key wins; null when there is none.
const PluralRow* pluralRow(QStringView key)
{
    for (const PluralRow& row : editor_texts::pluralRows()) {
        if (QStringView(row.key) == key)
            return &row;
    }
    return nullptr;
}

// The CLDR plural category of the count in the language: "zero", "one", "two", "few", "many" or
// "other".
QString pluralCategory(EditorLocalizations::Language language, qint64 count)
{
    // The rules are made once per language and only read afterwards.
    static const auto makeRules = [](const char* tag) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(tag), status));
        // A null result is kept for the rest of the run and sends pluralCategory to its simple
        // fallback.
        return U_SUCCESS(status) ? std::move(rules) : nullptr;
    };
    static const std::unique_ptr<icu::PluralRules> english = makeRules("en");
    static const std::unique_ptr<icu::PluralRules> russian = makeRules("ru");
    const icu::PluralRules* rules =
        language == EditorLocalizations::Language::ru ? russian.get() : english.get();
    // Without ICU rules only 1 is "one". Russian 5 then becomes "other" instead of "many", and
    // plural takes the row's general form.
    if (!rules)
        return count == 1 ? QStringLiteral("one") : QStringLiteral("other");
    // select is given a 32-bit integer, and the remainder fits one. Russian categories depend on
    // the last two digits only, so 1000000021 becomes 21 and is still "one".
    const icu::UnicodeString keyword = rules->select(int32_t(count % 1000000000));
    // Copies the characters, because the ICU string's buffer ends with this function.
    return QString(reinterpret_cast<const QChar*>(keyword.getBuffer()), keyword.length());
}

// A null form means the row does not give one, and the fallback is used in its place.
QString formOr(const char16_t* form, const char16_t* fallback)
{
    return QString::fromUtf16(form ? form : fallback);
}

// Replaces every occurrence of each name in braces: with count given as 3, "{count}" becomes "3".
// A name the text does not contain changes nothing.
QString fill(QString text, std::initializer_list<std::pair<QStringView, QString>> values)
{
    for (const auto& [name, value] : values)
        text.replace(u'{' + name.toString() + u'}', value);
    return text;
}

} // namespace

// One instance for the whole program, so pointers to it stay valid and EditorLocalizationsScope
// can detect a change of language by comparing addresses.
const EditorLocalizations& EditorLocalizations::english()
{
    static const EditorLocalizations catalogue(Language::en);
    return catalogue;
}

const EditorLocalizations& EditorLocalizations::russian()
{
    static const EditorLocalizations catalogue(Language::ru);
    return catalogue;
}

QString EditorLocalizations::localeName() const
{
    return m_language == Language::ru ? QStringLiteral("ru") : QStringLiteral("en");
}

const EditorLocalizations& EditorLocalizations::of(tk::BuildContext& context)
{
    const auto* scope = context.dependOn<EditorLocalizationsScope>();
    return scope ? scope->texts() : english();
}

QString EditorLocalizations::text(QStringView key) const
{
    // value returns a null pointer for an unknown key.
    const TextRow* row = textIndex().value(key);
    if (!row)
        return key.toString();
    return QString::fromUtf16(m_language == Language::ru ? row->russian : row->english);
}

QString EditorLocalizations::plural(QStringView key, qint64 count) const
{
    const PluralRow* row = pluralRow(key);
    if (!row)
        return key.toString();
    const bool russian = m_language == Language::ru;
    QString form;
    // The zero form is tested before the plural rules, which would put 0 under "other" in English
    // and "many" in Russian. A row without a zero form falls through to those rules.
    const char16_t* zero = russian ? row->russianZero : row->englishZero;
    if (count == 0 && zero) {
        form = QString::fromUtf16(zero);
    } else if (count == 1) {
        // Exactly 1 takes the singular form without asking ICU, or the general form when the row
        // has no singular.
        form = formOr(russian ? row->russianOne : row->englishOne,
                      russian ? row->russianOther : row->englishOther);
    } else {
        const QString category = pluralCategory(m_language, count);
        if (!russian) {
            form = formOr(category == u"one" ? row->englishOne : nullptr, row->englishOther);
        } else {
            // For example 21 is "one", 3 is "few" and 5 is "many". Any other category, or a form
            // the row leaves null, ends in russianOther.
            const char16_t* chosen = category == u"one"    ? row->russianOne
                                     : category == u"few"  ? row->russianFew
                                     : category == u"many" ? row->russianMany
                                                           : nullptr;
            form = formOr(chosen, row->russianOther);
        }
    }
    // Runs for every form. The Russian "one" form also serves 21 and 31, so its text needs "{n}"
    // and not a written 1.
    return form.replace(u"{n}"_qs, QString::number(count));
}

QString EditorLocalizations::diagnosticsFixAll(qint64 count) const
{
    return fill(text(u"diagnosticsFixAll"), {{u"count", QString::number(count)}});
}

QString EditorLocalizations::prePublishDomainsWithoutSiteDetail(const QString& domains) const
{
    return fill(text(u"prePublishDomainsWithoutSiteDetail"), {{u"domains", domains}});
}

QString EditorLocalizations::prePublishDomainsOverCapTitle(qint64 total, qint64 cap) const
{
    return fill(text(u"prePublishDomainsOverCapTitle"),
                {{u"total", QString::number(total)}, {u"cap", QString::number(cap)}});
}

QString EditorLocalizations::prePublishDomainsOverCapDetail(const QString& ignored) const
{
    return fill(text(u"prePublishDomainsOverCapDetail"), {{u"ignored", ignored}});
}

QString EditorLocalizations::prePublishRuntimeRiseDetail(const QString& version,
                                                         const QString& reason) const
{
    return fill(text(u"prePublishRuntimeRiseDetail"), {{u"version", version}, {u"reason", reason}});
}

QString EditorLocalizations::statusCursors(qint64 count) const
{
    return plural(u"statusCursors", count);
}

// Each number gets its own plural form. For 5 matches in 2 files, the file phrase is completed
// with 2 first, the match text is then completed with 5, and the phrase goes in at "{f}".
QString EditorLocalizations::searchResultsMatchCount(qint64 matches, qint64 files) const
{
    const QString filePhrase = plural(u"searchResultsFiles", files);
    return plural(u"searchResultsMatchCount", matches).replace(u"{f}"_qs, filePhrase);
}

namespace {

// The language code with deprecated codes replaced, as CLDR does.
QString canonicalLanguage(const QString& code)
{
    static const QHash<QString, QString> replaced{{u"iw"_qs, u"he"_qs}, {u"in"_qs, u"id"_qs},
                                                  {u"ji"_qs, u"yi"_qs}, {u"jw"_qs, u"jv"_qs},
                                                  {u"mo"_qs, u"ro"_qs}, {u"tl"_qs, u"fil"_qs}};
    // The table's keys are lower case, so "IW" must become "iw" before it can turn into "he". A
    // code that is not in the table comes back in lower case.
    const QString lower = code.toLower();
    return replaced.value(lower, lower);
}

} // namespace

bool isSupportedEditorLocale(const tk::Locale& locale)
{
    // Has to accept exactly the languages lookupEditorLocalizations handles, because
    // resolveEditorLocalizations relies on this answer when it unwraps the lookup.
    const QString language = canonicalLanguage(locale.languageCode);
    return language == u"en" || language == u"ru";
}

Result<const EditorLocalizations*> lookupEditorLocalizations(const tk::Locale& locale)
{
    const QString language = canonicalLanguage(locale.languageCode);
    if (language == u"en")
        return &EditorLocalizations::english();
    if (language == u"ru")
        return &EditorLocalizations::russian();
    return fail(u"l10n.unsupported_locale"_qs,
                u"EditorLocalizations.delegate failed to load unsupported locale \""_qs +
                    locale.toTag() +
                    u"\". This is likely an issue with the localizations generation tool. "
                    u"Please file an issue on GitHub with a reproducible sample app and the "
                    u"gen-l10n configuration that was used."_qs);
}

const EditorLocalizations& resolveEditorLocalizations(const QStringList& preferredLanguages)
{
    // The user's order decides: with de, ru, en the result is Russian, since German is passed over
    // and ru comes before en.
    for (const QString& tag : preferredLanguages) {
        const tk::Locale locale = tk::Locale::fromTag(tag);
        // This check is what allows value() to be called without looking for an error.
        if (isSupportedEditorLocale(locale))
            return *lookupEditorLocalizations(locale).value();
    }
    return EditorLocalizations::english();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::EditorLocalizationsScope)
