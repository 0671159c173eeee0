#pragma once

// The preview journal: a plain-text account of what the guest engine plug-in does with
// previews (guests started, surfaces, first frames, silences, losses, placements), so that a
// preview that shows nothing can be diagnosed afterwards. The editor and every guest process
// append to the same file, each line with the writer's process id:
//
//   [2026-12-28T20:15:01.123] [pid 4242] guest 1: FIRST FRAME 1280x800 after 212ms
//
// QUORL_PREVIEW_LOG: "0" or "false" turns it off; "1", "true", unset or empty mean
// $HOME/.quorl/preview.log; anything else is the file's path, used as given. The path is worked
// out once per process. A process's first line is preceded by a blank line and three header
// lines; a file found above 2 MiB by that first line is emptied first. Each line is one O_APPEND
// write of its own, so lines of several processes interleave but never mix.
//
// Any thread.

#include <QString>

namespace quorl {

inline constexpr qint64 kJournalTruncateBytes = 2 * 1024 * 1024;

// Writes one line (cut to 1023 bytes of UTF-8); nothing when the journal is off.
void journalLine(const QString& text);
[[nodiscard]] bool journalEnabled();
[[nodiscard]] QString journalFilePath();

// The path the journal would take for these values (exposed for tests).
[[nodiscard]] QString journalPathFor(const QByteArray& setting, const QByteArray& home);

} // namespace quorl
