#pragma once

// Path helpers for project files: project-relative paths with "/" separators, and the few
// questions about host paths that the editor asks. "Host rules" are the path rules of the system
// the editor runs on (here POSIX: "/" separates, names compare exactly); isAbsolutePath also
// recognises the Windows forms, so that a path written on Windows is never taken as relative.
//
// Pure functions: nothing here touches the file system. Thread-safe.

#include <QString>
#include <QStringView>

#include <optional>

namespace quorl::paths {

// The path with every "\" replaced by "/".
[[nodiscard]] QString toPosix(QStringView path);

// The path relative to `root` in "/" form when it lies inside it; the empty text for the root
// itself; the path unchanged when it lies outside or when there is no root.
[[nodiscard]] QString relativeTo(const QString& path, const std::optional<QString>& root);

// The path relative to `from` in "/" form, with ".." where it leaves `from` ("." for `from`
// itself). No containment test.
[[nodiscard]] QString posixRelative(const QString& path, const QString& from);

// The last name of the path ("a/b/" gives "b"); a lone "/" stays "/".
[[nodiscard]] QString lastSegment(QStringView path);

// Absolute under host rules or under Windows rules ("C:\x", "C:/x", "\\server\share", or a path
// that begins with a separator).
[[nodiscard]] bool isAbsolutePath(QStringView path);

// The path joined to `base` when it is relative and `base` is given, then normalised ("." and
// ".." segments and doubled separators resolved as far as the text allows).
[[nodiscard]] QString absoluteFrom(const QString& path, const std::optional<QString>& base);

// The folder part of the path; the empty text for a bare name.
[[nodiscard]] QString parentOf(QStringView path);

} // namespace quorl::paths
