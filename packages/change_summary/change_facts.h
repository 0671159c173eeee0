#pragma once

// Change facts: a short summary of how one file changed, for people and for models: its category
// in the project, whether it is binary, and either how many keys of a JSON or ARB object were
// added, changed and removed (with the first few key paths) or how many lines were added and
// removed (with a short excerpt of the diff).
//
// Pure functions; thread-safe. Nothing is read from disk: the caller passes both texts.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace quorl {

// Exactly one shape is filled: binary (binary set, all else empty), object (key counts and keys)
// or text (line counts and excerpt). A default-constructed value is the empty text shape.
struct ChangeFacts {
    QString path;
    // "added", "deleted", "modified", "renamed" ... as the caller passes it.
    QString kind;
    QString category;
    std::optional<QString> origPath;
    int keysAdded = 0;
    int keysChanged = 0;
    int keysRemoved = 0;
    int linesAdded = 0;
    int linesRemoved = 0;
    // Up to kFactsMaxKeys dotted key paths: the added, then the changed, then the removed ones.
    QStringList keys;
    // Up to kFactsExcerptLines diff lines ("- " or "+ " and the line), LF-separated, trailing
    // white space removed.
    QString excerpt;
    bool binary = false;

    friend bool operator==(const ChangeFacts&, const ChangeFacts&) = default;
};

inline constexpr int kFactsMaxKeys = 8;
inline constexpr int kFactsExcerptLines = 12;

// The facts of one file. `newText` is none for a deleted file, `oldText` none for an added one.
[[nodiscard]] ChangeFacts describeChange(const QString& kind, const std::optional<QString>& newText,
                                         const std::optional<QString>& oldText,
                                         const std::optional<QString>& origPath,
                                         const QString& path);

// The category of a project path: "hidden", "project", "brandkit", "screens", "translations",
// "theme", "assets", "data", "docs" or "other".
[[nodiscard]] QString categoryOfPath(QStringView path);

} // namespace quorl
