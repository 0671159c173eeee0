#pragma once

// One write at a time per file path, across every engine of the process: a write of a path waits
// for the write before it on that path. Together with the atomic write (a temporary sibling
// renamed over the target), a reader sees the old or the new text, never a part, and the last
// write asked for is the one that stays.
//
//   PathWriteQueue::Hold hold(path);   // on a file worker; blocks while another write holds it
//   writeFileAtomicallyInside(...);
//
// Thread-safe; for blocking work off the engine threads only.

#include <QString>

namespace quorl {

class PathWriteQueue {
public:
    class Hold {
    public:
        explicit Hold(QString path);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QString m_path;
    };
};

} // namespace quorl
