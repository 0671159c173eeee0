#include "editor_core/editor_file_system.h"

#include <algorithm>

namespace quorl {

EditorFileSystem::~EditorFileSystem() = default;

namespace file_listing {

bool isSkippedName(QStringView name)
{
    return name == u".git" || name == u".quorl" || name == u".idea" || name == u".vscode" ||
           name == u".DS_Store";
}

void sortEntries(std::vector<FileEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
        if (a.isDir != b.isDir)
            return a.isDir;
        return a.name < b.name;
    });
}

} // namespace file_listing

} // namespace quorl
