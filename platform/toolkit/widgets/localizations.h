#pragma once

// The language a subtree is shown in and the toolkit's own texts in it (button labels, tooltips).
// English and Russian are built in; other languages fall back to English. The reading direction
// follows the language (right to left for Arabic, Hebrew, Persian and Urdu).

#include "toolkit/foundation/text_direction.h"
#include "toolkit/widgets/inherited.h"

#include <QString>

namespace tk {

struct Locale {
    QString languageCode = QStringLiteral("en");
    QString countryCode{};

    // From a BCP 47 tag or a POSIX name: "ru-RU", "ru_RU.UTF-8", "en".
    static Locale fromTag(const QString& tag);
    QString toTag() const;
    TextDirection textDirection() const;

    friend bool operator==(const Locale&, const Locale&) = default;
};

// The toolkit's texts in one language.
struct ToolkitStrings {
    QString okButtonLabel;
    QString cancelButtonLabel;
    QString closeButtonLabel;
    QString backButtonTooltip;
    QString openAppDrawerTooltip;
    QString copyButtonLabel;
    QString cutButtonLabel;
    QString pasteButtonLabel;
    QString selectAllButtonLabel;
    QString searchFieldLabel;
    QString moreButtonTooltip;
    QString continueButtonLabel;
    QString deleteButtonTooltip;

    // The texts for a locale's language; English when the language is not built in.
    static const ToolkitStrings& forLocale(const Locale& locale);
    // Whether the language has its own texts.
    static bool isSupported(const Locale& locale);
};

class Localizations final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        Locale locale{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Localizations)
    TK_VIEW_FACTORY(Localizations)
    explicit Localizations(Props props)
        : InheritedView(props.key, props.child)
        , m_locale(std::move(props.locale))
    {}

    const Locale& locale() const { return m_locale; }
    // The nearest locale (English without a Localizations above), depending on it.
    static Locale localeOf(BuildContext& context);
    static const ToolkitStrings& stringsOf(BuildContext& context);

    bool updateShouldNotify(const InheritedView& oldView) const override
    {
        return static_cast<const Localizations&>(oldView).m_locale != m_locale;
    }

private:
    Locale m_locale;
};

} // namespace tk
