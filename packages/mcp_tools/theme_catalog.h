#pragma once

// The project's design tokens as the source tools read them: every JSON file under data/theme/
// is one layer ("kit" directly in data/theme/brandkit, the baseline an applied brand kit writes;
// "project" elsewhere, the overrides), flattened into token -> value text with the line of each
// token, and the $theme.<token> uses of markup.
//
// Engine thread; read again at every call.

#include "base/value.h"
#include "mcp_tools/project_files.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

using ThemeTokens = std::vector<std::pair<QString, QString>>;

struct ThemeLayer {
    QString text;
    QString file;  // relative, "/"-separated
    QString layer; // "kit" or "project"
    ThemeTokens tokens;
    QHash<QString, int> lines;

    // By the name a source writes: the token itself, else its form without "colors.".
    [[nodiscard]] std::optional<QString> valueOf(const QString& name) const;
    // The line of the token, else of its form without "colors.".
    [[nodiscard]] std::optional<int> lineOf(const QString& name) const;
    [[nodiscard]] bool defines(const QString& name) const { return valueOf(name).has_value(); }
};

struct ThemeTokenUse {
    QString file;
    int line = 0;
    int column = 0; // of the "$"
    QString name;   // as written after "$theme."
    QString text;   // the line, trimmed
};

[[nodiscard]] std::vector<ThemeLayer> loadThemeLayers(const ProjectFiles& project);

// The name without a leading "colors.".
[[nodiscard]] QString hoistThemeToken(const QString& name);

// The flat token map of one decoded theme object.
[[nodiscard]] ThemeTokens themeTokens(const Value& decoded);

[[nodiscard]] std::vector<ThemeTokenUse> scanThemeTokenUses(const QString& text,
                                                            const QString& file);

} // namespace quorl
