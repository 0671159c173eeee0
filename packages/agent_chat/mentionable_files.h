#pragma once

// The project files the composer offers for "@" mentions: markup, JSON and string tables
// anywhere, and images and PDFs under "data/"; hidden files and folders never. Sorted, at most
// 500. Reads the file system (no links followed): call it on a worker for big projects.
// Thread-safe.

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

struct MentionableFilesOptions {
    int maxOffered = 500;
    // Entries looked at before the listing gives up (a home folder opened as a project).
    int maxVisited = 200'000;
};

[[nodiscard]] QStringList mentionableFiles(const std::optional<QString>& root,
                                           MentionableFilesOptions options = {});
// Whether a project-relative path ("/" separators) is offered.
[[nodiscard]] bool isMentionable(const QString& relativePath);

} // namespace quorl
