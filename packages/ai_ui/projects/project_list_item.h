#pragma once

// The catalogue's items are made by the cloud sync service below the studio.
#include "editor_core/project_list_item.h"
