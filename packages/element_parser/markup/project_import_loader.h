#pragma once

// The shared import loader of a project: reads imported markup documents from the project
// folder, and only from there. An import path comes from markup (written by agents, or from a
// cloned repository), so each candidate file is resolved (symlinks first) and must lie inside the
// project folder; anything else counts as a missing import.
//
// Candidates for a normalised import path, first existing file wins: the path against the project
// folder, then with ".quorl" added; then the same against the entry document's folder when one is
// given. An absolute path is tried as it is (and with ".quorl"), inside the project only. Only
// regular files count (a device or a pipe is as good as missing), up to a size limit.
//
// Copyable; reads files synchronously (markup documents are small), on any thread.

#include "base/result.h"
#include "element_parser/markup/element_parser.h"

#include <QString>

#include <optional>

namespace quorl {

class ProjectImportLoader {
public:
    struct Options {
        // Folder of the entry document, absolute or relative to the project folder; empty for
        // none.
        QString entryDirectory;
        // The largest document an import may read; a larger one fails the import with
        // "fs.too_large".
        qint64 maxBytes = qint64(64) << 20;
    };

    explicit ProjectImportLoader(QString projectRoot);
    ProjectImportLoader(QString projectRoot, Options options);

    // The imported document's text; nothing when no candidate exists inside the project; an error
    // when an existing file cannot be read as UTF-8 text.
    [[nodiscard]] Result<std::optional<QString>> load(const QString& normalizedPath) const;

    // This loader in the forms the parser's import entries take.
    [[nodiscard]] QuorlElementParser::ImportLoader syncLoader() const;
    [[nodiscard]] QuorlElementParser::AsyncImportLoader asyncLoader() const;

private:
    QString m_projectRoot;
    Options m_options;
};

} // namespace quorl
