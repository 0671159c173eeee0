#pragma once

// The language of the editor's own texts as a bare code ("ru", "en"): what new projects are
// created in and which texts the editor's notices use.
//
// Pure functions, except systemLanguage(), which reads the platform's locale. Any thread.

#include <QString>

namespace quorl {

// The part of a locale name before its first "-" or "_", with the platform's old codes mapped
// to today's ("iw" -> "he", "in" -> "id", "ji" -> "yi").
[[nodiscard]] QString languagePart(const QString& locale);

// The platform's language, as languagePart gives it.
[[nodiscard]] QString systemLanguage();

// The effective locale of the editor's strings; when that is empty or "system", the platform's
// language; the language part only.
[[nodiscard]] QString editorLocale(const QString& stringsLocale);

} // namespace quorl
