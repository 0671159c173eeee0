#pragma once

// Mapping the file paths of problems found while the preview runs onto the project's files.
// Reports name files however the reporting side knows them: absolute, project-relative, with or
// without a leading "/", sometimes without ".quorl"; the issue list wants the project-relative
// path of one source file, and the line the user should look at.
//
// Pure apart from the readers the caller passes in. Paths that lead out of the project are
// never read.

#include "async/task.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace quorl {

// Reads a source by absolute path; nothing when it cannot.
using SourceReader = std::function<Task<std::optional<QString>>(QString absolutePath)>;

// The issue key of a reported path: the project-relative path for a path inside the root, else
// the one project file that equals the path or ends with "/" + it (with ".quorl" appended when
// that finds nothing), else the reported path unchanged. Several matches are never guessed
// between. Nothing for an absent or empty path.
[[nodiscard]] std::optional<QString> issueFilePath(const std::optional<QString>& reported,
                                                   const QStringList& projectFiles,
                                                   const std::optional<QString>& projectRoot);

struct FrameFindingLocation {
    std::optional<QString> key;
    std::optional<int> line;

    friend bool operator==(const FrameFindingLocation&, const FrameFindingLocation&) = default;
};

// The file key of a reported path and, with an offset, the 0-based line of the element that owns
// that offset in the file (a finding on a parameter line moves up to its element's line).
[[nodiscard]] Task<FrameFindingLocation>
locateFrameFinding(QStringList projectFiles, SourceReader read, std::optional<QString> projectRoot,
                   std::optional<QString> reported, std::optional<int> offset);

// Whether a frame rendered from `rendered` still shows `current`: true when either is unknown.
[[nodiscard]] bool frameSawSource(const std::optional<QString>& current,
                                  const std::optional<QString>& rendered);

// A project source as the editor sees it: the open buffer when there is one, else the file.
// Nothing without a root, or for a path outside the project.
[[nodiscard]] Task<std::optional<QString>> projectSource(QString path, SourceReader openBuffer,
                                                         SourceReader disk,
                                                         std::optional<QString> projectRoot);

// The line of the element that owns `line`: parameter lines ("#", ":#", "name:") move up over
// lines indented no deeper than themselves. A line outside the text is returned unchanged.
[[nodiscard]] int ownerLineOf(const QString& text, int line);

// The 0-based line of a character offset (clamped to the text).
[[nodiscard]] int lineOfOffset(const QString& text, int offset);

} // namespace quorl
