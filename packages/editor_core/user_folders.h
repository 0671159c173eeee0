#pragma once

// Where per-user state lives: the ".quorl" folder in the user's home folder.

#include <QString>

namespace quorl {

// The environment's HOME, else USERPROFILE, else "." (the current folder).
[[nodiscard]] QString userHomeFolder();

// The user's ".quorl" folder inside the home folder (a platform path join).
[[nodiscard]] QString userQuorlFolder();

} // namespace quorl
