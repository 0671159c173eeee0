#pragma once

// The facts of the open project that the asset, font and theme validators check markup against:
// which files exist (QuorlAssetCatalog), which font families the project ships and which scripts
// they cover (QuorlFontCatalog), and which theme tokens and string keys exist
// (QuorlThemeCatalog). Immutable values: a change makes a new catalogue; the holder swaps the
// shared pointer. Each has a constant empty instance, which stands for "nothing known".

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorl {

// Script names: "latin", "cyrillic", "greek", "arabic", "hebrew", "cjk".

class QuorlAssetCatalog {
public:
    QuorlAssetCatalog() = default;
    explicit QuorlAssetCatalog(QSet<QString> paths);

    [[nodiscard]] static std::shared_ptr<const QuorlAssetCatalog> empty();

    // Every file of the project relative to its root, "/" separated; names starting with "."
    // (files and folders) are not listed.
    [[nodiscard]] const QSet<QString>& paths() const { return m_paths; }
    [[nodiscard]] bool has(const QString& path) const { return m_paths.contains(path); }
    [[nodiscard]] bool isEmpty() const { return m_paths.isEmpty(); }

private:
    QSet<QString> m_paths;
};

class QuorlFontCatalog {
public:
    QuorlFontCatalog() = default;
    QuorlFontCatalog(QSet<QString> families, QHash<QString, QStringList> coverage,
                     QStringList requiredScripts);

    [[nodiscard]] static std::shared_ptr<const QuorlFontCatalog> empty();

    // Family names the project ships.
    [[nodiscard]] const QSet<QString>& families() const { return m_families; }
    // Scripts covered by a family's font file, for the families whose file could be read.
    [[nodiscard]] const QHash<QString, QStringList>& coverage() const { return m_coverage; }
    // Scripts the project's locales write in, in first-seen order without repeats.
    [[nodiscard]] const QStringList& requiredScripts() const { return m_requiredScripts; }
    [[nodiscard]] bool isEmpty() const { return m_families.isEmpty(); }

private:
    QSet<QString> m_families;
    QHash<QString, QStringList> m_coverage;
    QStringList m_requiredScripts;
};

struct ThemeToken {
    // The token's value as text.
    QString value;
    // "builtin", "project", "kit" or "base".
    QString origin;

    friend bool operator==(const ThemeToken&, const ThemeToken&) = default;
};

class QuorlThemeCatalog {
public:
    QuorlThemeCatalog() = default;
    QuorlThemeCatalog(QHash<QString, ThemeToken> tokens, QSet<QString> groups, QStringList strings);

    [[nodiscard]] static std::shared_ptr<const QuorlThemeCatalog> empty();

    // Every leaf of the effective theme by dotted path.
    [[nodiscard]] const QHash<QString, ThemeToken>& tokens() const { return m_tokens; }
    // Every nested group of the theme by dotted path.
    [[nodiscard]] const QSet<QString>& groups() const { return m_groups; }
    // The keys of the project's translated strings.
    [[nodiscard]] const QStringList& strings() const { return m_strings; }

    [[nodiscard]] bool isEmpty() const;
    // A token or a group, or a prefix of one followed by ".".
    [[nodiscard]] bool themePathKnown(const QString& path) const;

    // Equal strings and tokens: the filler re-runs diagnostics only when this is false.
    [[nodiscard]] bool sameAs(const QuorlThemeCatalog& other) const;

private:
    QHash<QString, ThemeToken> m_tokens;
    QSet<QString> m_groups;
    QStringList m_strings;
};

} // namespace quorl
