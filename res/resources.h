// The game's resources (the screen-mode dialog and the window icon), which
// its entry points hand to the system with SetModuleResources.
#pragma once

#include "platform/resources.h"

const ModuleResources& GameResources();
