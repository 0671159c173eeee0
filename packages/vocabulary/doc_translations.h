#pragma once

// The translations of the vocabulary documentation: a JSON document of entries, each an English
// text as the descriptor documents write it, its Russian translation and where it is used.
//
//   {"entries": [{"en": "Shows a text.", "ru": "Показывает текст.", "where": ["Text"]}]}
//
// Pure functions; nothing here reads files.

#include "base/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

namespace doc_translation_errors {
// An entry holds a value of the wrong kind ("en" or "ru" not a text, "where" not a list).
inline constexpr QLatin1StringView kFormat{"doc_translations.format"};
} // namespace doc_translation_errors

struct DocTranslation {
    // Empty when the entry gives none.
    QString en;
    std::optional<QString> ru;
    // Where the text is used; values that are not texts are kept in their text form.
    QStringList where;

    // Reads one entry object; fails when "en" or "ru" is present and not a text, or "where" is
    // present and not a list.
    [[nodiscard]] static Result<DocTranslation> fromJson(const Value& object);
    // {"en": ..., "ru": ... or null, "where": [...]}
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const DocTranslation&, const DocTranslation&) = default;
};

// English text to Russian text, from the entries that give both. A later entry with the same
// English text wins. A document of another shape (not an object, no "entries" list) gives an
// empty table; text that is not JSON, or a malformed entry, fails.
[[nodiscard]] Result<QHash<QString, QString>> parseDocTranslations(QStringView text);

} // namespace quorl
