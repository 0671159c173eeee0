#pragma once

// The project's markup sources as the diagnostics sweep and the fix service see them: every
// source's text (the editor's unsaved active document first), an import loader over them, and the
// one way a fix is written back (through the editor when there is one, so it is an undo step).
//
// Engine thread.

#include "async/task.h"
#include "base/result.h"
#include "mcp_tools/project_files.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// Relative path ("/"-separated) to text, in the order of the source list.
using ProjectContents = std::vector<std::pair<QString, QString>>;

// From an import path as written to the imported source's text, or nothing. (Not the parser's
// ProjectImportLoader, which reads the disk only.)
using ProjectSourceLoader = std::function<std::optional<QString>(const QString& importPath)>;

// The markup sources, tooling paths left out: with a provider exactly its list (as it spells the
// paths, never the disk, even when it lists nothing); without one a disk walk.
[[nodiscard]] QStringList projectQuorlFilesAsListed(const ContentProviderRef& provider,
                                                    const QString& root,
                                                    SourceReadLimits limits = {});

// The unsaved text of the active document when it is this path, else the disk's; nothing when the
// file cannot be read, is not UTF-8 or is over its budget.
[[nodiscard]] std::optional<QString> readQuorlFile(const ContentProviderRef& provider,
                                                   const QString& path,
                                                   SourceReadLimits limits = {});

// Through the provider when there is one, else an atomic write of the file.
[[nodiscard]] Task<Result<void>> writeQuorlFile(ContentProviderRef provider, QString path,
                                                QString text);

// Every readable source under its relative path.
[[nodiscard]] ProjectContents loadProjectContents(const ContentProviderRef& provider,
                                                  const QString& root,
                                                  SourceReadLimits limits = {});

// Finds an import by its stem in the contents, then by a stem ending in "/" + it, then reads the
// file the import names inside the root.
[[nodiscard]] ProjectSourceLoader projectImportLoader(ProjectContents contents,
                                                      ContentProviderRef provider, QString root,
                                                      SourceReadLimits limits = {});

// "/" separators, one leading "./" and a trailing ".quorl" removed.
[[nodiscard]] QString quorlStem(const QString& path);

} // namespace quorl
