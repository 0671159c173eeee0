#pragma once

// The editor's own user-facing texts in English and Russian. Every text is a row of one source
// table (editor_texts.cpp: key, English, Russian, and the plural forms of counted texts); both
// catalogues are made from it, and a row that lacks a language does not compile. Counted texts
// pick their form by the language's CLDR plural rules (from ICU).
//
// A view asks the catalogue of its view context (EditorLocalizations::of), which the editor's
// root attaches with EditorLocalizationsScope. Catalogues are immutable and shared; any thread.

#include "base/language_text.h"
#include "base/result.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/localizations.h"

#include <QString>

namespace quorl {

class EditorLocalizations {
public:
    enum class Language { en, ru };

    static const EditorLocalizations& english();
    static const EditorLocalizations& russian();

    // "en" or "ru".
    [[nodiscard]] QString localeName() const;
    [[nodiscard]] Language language() const { return m_language; }
    [[nodiscard]] bool isRussian() const { return m_language == Language::ru; }
    // The text in the catalogue's language, for a text a view writes beside its code instead of
    // in the source table.
    [[nodiscard]] QString pick(QStringView english, QStringView russian) const
    {
        return inLanguage(isRussian(), english, russian);
    }

    // The catalogue of the nearest scope; English without one.
    [[nodiscard]] static const EditorLocalizations& of(tk::BuildContext& context);

    // A plain text by its key in the source table; the key itself when the table lacks it (a
    // programming error, visible on screen rather than a crash).
    [[nodiscard]] QString text(QStringView key) const;
    // A counted text: the form the language's plural rules choose for `count`, with "{n}"
    // replaced by the count; a count of exactly 0 takes the zero form where the row gives one.
    [[nodiscard]] QString plural(QStringView key, qint64 count) const;

    // ---- Texts that take values

    [[nodiscard]] QString diagnosticsFixAll(qint64 count) const;
    [[nodiscard]] QString prePublishDomainsWithoutSiteDetail(const QString& domains) const;
    [[nodiscard]] QString prePublishDomainsOverCapTitle(qint64 total, qint64 cap) const;
    [[nodiscard]] QString prePublishDomainsOverCapDetail(const QString& ignored) const;
    [[nodiscard]] QString prePublishRuntimeRiseDetail(const QString& version,
                                                      const QString& reason) const;
    [[nodiscard]] QString statusCursors(qint64 count) const;
    [[nodiscard]] QString searchResultsMatchCount(qint64 matches, qint64 files) const;

private:
    explicit EditorLocalizations(Language language)
        : m_language(language)
    {}
    Language m_language;
};

// Whether the catalogue supports the locale: its language, after the replacement of deprecated
// codes ("iw" is "he", "in" is "id", ...), is English or Russian.
[[nodiscard]] bool isSupportedEditorLocale(const tk::Locale& locale);
// The catalogue of the locale's language; an error for any other language.
[[nodiscard]] Result<const EditorLocalizations*>
lookupEditorLocalizations(const tk::Locale& locale);
// The first of the preferred languages that the catalogue supports, else English.
[[nodiscard]] const EditorLocalizations&
resolveEditorLocalizations(const QStringList& preferredLanguages);

class EditorLocalizationsScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        const EditorLocalizations* texts = &EditorLocalizations::english();
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(EditorLocalizationsScope)
    TK_VIEW_FACTORY(EditorLocalizationsScope)
    explicit EditorLocalizationsScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_texts(props.texts ? props.texts : &EditorLocalizations::english())
    {}
    [[nodiscard]] const EditorLocalizations& texts() const { return *m_texts; }
    bool updateShouldNotify(const tk::InheritedView& oldView) const override
    {
        return static_cast<const EditorLocalizationsScope&>(oldView).m_texts != m_texts;
    }

private:
    const EditorLocalizations* m_texts;
};

} // namespace quorl
