#pragma once

// The folder new projects go to, as the studio's screens see it: the editor core's projects
// directory (where it is, whether access to it was denied, and a way to choose another).

#include "editor_core/projects_directory.h"
