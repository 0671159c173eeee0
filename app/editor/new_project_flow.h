#pragma once

// Where the new-project link and desktop action lead in a window: the studio's home, which makes
// projects, while the window's router shows the studio; otherwise the person is told, with a
// toast in the interface's language and a log line, that this window cannot make one.
//
// Engine thread only.

namespace quorl {

// Opens the window's new-project flow, or says that there is none.
void openNewProjectFlow();

// Says, in the window and in the log, that no new project can be made from this window.
void sayNewProjectUnavailable();

} // namespace quorl
