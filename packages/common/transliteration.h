#pragma once

// The slug alphabet: how any text becomes a lower-case Latin slug of "a"-"z", "0"-"9" and "-".
// The same table and steps serve slugs everywhere (the expression function, project and workspace
// slugs, the web site's client script), so that a slug made in one place matches one made in
// another. Callers differ only in how they cut the result to a length.
//
// Pure functions; thread-safe.

#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

// The Latin form of one lower-case Cyrillic letter of the table (Russian, Ukrainian and Belarusian
// letters), which may be empty ("ъ", "ь"); nothing for every other character.
[[nodiscard]] std::optional<QStringView> slugLatinFormOf(char16_t letter);

// The uncut slug of a text: lower-cased, each code unit of the table replaced by its Latin form,
// every run of characters other than "a"-"z" and "0"-"9" replaced by one "-", and leading and
// trailing dashes removed. May be empty.
[[nodiscard]] QString transliterateToSlug(QStringView text);

// The first `length` code units of a slug, without the dashes that then end it.
[[nodiscard]] QString cutSlug(QStringView slug, qsizetype length);

} // namespace quorl
