#pragma once

// Joins the source path of a markup element onto the project root, for showing media: an
// address with a scheme stays as written, a file-system absolute path stays only where the host
// allows absolute paths (the preview guest), anything else is taken relative to the root.
//
// This serves media display only. Data files are never read through it: they go through the
// data loader, whose paths stay inside the project.

#include <QString>

namespace quorl {

enum class AllowAbsolute { No, Yes };

[[nodiscard]] QString resolveProjectSrc(const QString& src, AllowAbsolute allowAbsolute,
                                        const QString& root);

// "/x", "\\\\server\\x", "C:/x" or "c:\\x" (a drive letter needs a separator after the colon,
// so "c:" alone is relative).
[[nodiscard]] bool isFilesystemAbsoluteSrc(const QString& src);

} // namespace quorl
