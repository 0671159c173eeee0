#pragma once

// What a file of a project folder is to the editor, by its path: a markup source, a data file,
// an ambient file (manifest, brand kit, strings, themes, fonts), a media asset, or nothing the
// editor follows.

#include <QString>
#include <QStringView>

#include <optional>

namespace quorl::project_paths {

enum class Kind { Source, DataFile, Ambient, Asset, Other };

// The path relative to the root in "/" form when it lies inside the root (the root itself does
// not); nothing otherwise.
[[nodiscard]] std::optional<QString> relativeInside(const QString& path, const QString& root);

// The kind of a file, by its path relative to the project root ("/" form). Sources come first:
// a ".quorl" file outside the tool folders ("analyzer", "skills", "project_templates"); then JSON,
// JSONL and CSV files under "data/" (except its strings, theme and fonts folders); then ambient
// files; then renderable images, audio and video outside hidden folders.
[[nodiscard]] Kind kindOf(QStringView relative);

[[nodiscard]] bool isQuorlRelative(QStringView relative);
[[nodiscard]] bool isDataFileRelative(QStringView relative);
[[nodiscard]] bool isAmbientRelative(QStringView relative);
[[nodiscard]] bool isAssetRelative(QStringView relative);

} // namespace quorl::project_paths
