#pragma once

// Joins the source path of a markup element onto the project root, for showing media: an
// address with a scheme stays as written, a file-system absolute path stays only where the host
// allows absolute paths (the preview guest), anything else is taken relative to the root.
//
// This serves media display only. Data files are never read through it: they go through the
// data loader, whose paths stay inside the project.
//
// The files a film is made of (its sounds and footage, decoded into the exported file) are read
// through resolveSceneMediaPath instead, which keeps them inside the project.

#include "base/result.h"

#include <QString>

namespace quorl {

enum class AllowAbsolute { No, Yes };

[[nodiscard]] QString resolveProjectSrc(const QString& src, AllowAbsolute allowAbsolute,
                                        const QString& root);

// A sound or footage file of a scene: an http or https address stays as written; a path must
// lead to a place inside the project (a relative one is taken from its root). Fails for a path
// that leads out of the project, for any other address, and when there is no project.
[[nodiscard]] Result<QString> resolveSceneMediaPath(const QString& src, const QString& root);

// "/x", "\\\\server\\x", "C:/x" or "c:\\x" (a drive letter needs a separator after the colon,
// so "c:" alone is relative).
[[nodiscard]] bool isFilesystemAbsoluteSrc(const QString& src);

} // namespace quorl
