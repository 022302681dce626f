// Registered window classes and loaded icons, as the window manager and the
// backends look them up.
#pragma once

#include "platform/backend_core.h"
#include "platform/resources.h"
#include "platform/win32.h"

namespace wm {

// The registered class of that name; null when there is none.
const WNDCLASSEXA* FindClass(const char* name);
// Forgets every registered class (icons and cursors stay valid).
void ResetClasses();

}  // namespace wm
