#pragma once

// The names a project makes available in every markup file without an import: its theme tokens
// (the built-in ones and those of "data/theme/*.json") and its string keys ("data/strings/*.arb").
// The system prompt lists them so that the model uses them as written instead of inventing some.
//
// Values and free functions; the loader reads the file system and may run on any thread.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

struct ProjectVocabulary {
    // Sorted, without duplicates.
    QStringList themeTokens;
    QStringList stringKeys;

    [[nodiscard]] bool isEmpty() const { return themeTokens.isEmpty() && stringKeys.isEmpty(); }
    friend bool operator==(const ProjectVocabulary&, const ProjectVocabulary&) = default;
};

// The theme tokens every project has.
[[nodiscard]] const QStringList& builtInThemeTokens();

using VocabularyLoader = std::function<ProjectVocabulary(std::optional<QString> projectFolder)>;

// Reads only files that resolve inside the project's "data/theme" and "data/strings" folders;
// files that cannot be read or parsed are skipped.
[[nodiscard]] ProjectVocabulary defaultVocabularyLoader(const std::optional<QString>& projectFolder);

// The prompt's section on the vocabulary; empty for an empty vocabulary.
[[nodiscard]] QString renderVocabulary(const ProjectVocabulary& vocabulary);

} // namespace quorl
