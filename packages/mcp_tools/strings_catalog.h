#pragma once

// The project's translation files (data/strings/<locale>.arb, JSON objects of keys and texts)
// with the line of every key, and the places markup reads a key ($strings.key, strings.t('key')).
// "@" entries (the format's metadata) and values that are not text are no entries. A file that
// cannot be read or is no JSON object still gives a catalogue, without entries.
//
// Engine thread; nothing is kept between calls.

#include "mcp_tools/project_files.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <utility>
#include <vector>

namespace quorl {

struct StringsCatalog {
    QString locale;
    QString file;                                     // relative, "/"-separated
    std::vector<std::pair<QString, QString>> entries; // key -> text, in file order
    QHash<QString, int> keyLines;                     // key -> 1-based line
    QString source;

    [[nodiscard]] const QString* textOf(const QString& key) const;
};

// One place a pattern's first group was found.
struct KeyedHit {
    QString file;
    int line = 0;
    int column = 0;
    QString key;
    QString text; // the line, trimmed
};

using StringKeyUse = KeyedHit;

[[nodiscard]] std::vector<StringsCatalog> loadStringsCatalogs(const ProjectFiles& project);

// The 1-based line of each key's first appearance as the first JSON key of a line.
[[nodiscard]] QHash<QString, int> keyLines(const QString& source, const QStringList& keys);

// Every match of the patterns outside line comments; the hits of one line ordered by column
// (pattern order at equal columns).
[[nodiscard]] std::vector<KeyedHit> scanKeyed(const QString& source, const QString& file,
                                              const std::vector<QRegularExpression>& patterns);

[[nodiscard]] std::vector<StringKeyUse> scanStringKeyUses(const QString& source,
                                                          const QString& file);

// The first quoted name followed by a colon on the line; empty when there is none.
[[nodiscard]] std::optional<QString> firstJsonKey(QStringView line);

} // namespace quorl
