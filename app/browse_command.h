#pragma once

// "quorl browse (--site DIR [--config NAME] [--page PATH] | --url ADDRESS) --shot OUT.png
// [--width N] [--height N] [--full-page]": opens a page in the agents' headless browser and saves
// a screenshot of it. With --site the project's web site is served by the web preview server,
// as the editor serves it, and the browser comes in through the server's one-time address.
// Prints the page's title, address and height.
//
// Exit code: 0 when the picture was written, 1 when the page or the browser failed, 2 for a usage
// error.

#include "input_limits.h"

#include <QStringList>

namespace quorl {

// Runs the command with the arguments after "browse"; needs an application object and a current
// engine on the system clock.
[[nodiscard]] int runBrowseCommand(const QStringList& arguments, const InputLimits& limits);

} // namespace quorl
