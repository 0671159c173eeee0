#pragma once

// Slugs: the short lower-case names under which projects and workspaces are known on the platform
// and in hosted addresses. How a slug is checked, proposed from a human name, cut to a length and
// varied when taken. The project and workspace rules (project_slug.h, workspace_slug.h) fix the
// length and the reserved words.
//
// Pure functions; never fail for any text. Lengths count UTF-16 code units.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace quorl {

enum class SlugIssue { empty, tooShort, tooLong, badCharacters, badEdges, reserved };

// The first issue of a slug, or nothing when it is acceptable: empty, shorter than 3, longer than
// `maxLength`, starting or ending with "-", holding anything but "a"-"z", "0"-"9" and "-", or one
// of the reserved words. Consecutive dashes inside are accepted.
[[nodiscard]] std::optional<SlugIssue> validateSlug(QStringView slug, qsizetype maxLength,
                                                    const QStringList& reserved = {});

// A slug proposed from any text (Cyrillic letters transliterated), cut to `maxLength`; may be
// empty for a text without letters or digits.
[[nodiscard]] QString slugify(QStringView text, qsizetype maxLength);

// The slug unchanged when it fits; otherwise its first `maxLength` characters without the
// dashes that then end it.
[[nodiscard]] QString trimToLimit(QStringView slug, qsizetype maxLength);

// A variant of a taken slug: at most 38 characters, trailing dashes removed, then "-2". It always
// appends "-2" ("a-2" becomes "a-2-2").
[[nodiscard]] QString nextSlug(QStringView slug);

} // namespace quorl
