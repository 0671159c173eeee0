/*
 * Defines the destructors of both watch interfaces out of line.
 */
#include "watch/folder_watch.h"

namespace quorl {

FolderWatch::~FolderWatch() = default;

FolderWatcher::~FolderWatcher() = default;

} // namespace quorl
