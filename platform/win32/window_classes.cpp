// Window classes, icons and cursors: what RegisterClassExA, LoadIconA and
// LoadCursorA hand out.
#include <memory>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/win32/window_classes.h"
#include "platform/win32/window_manager.h"

struct IconObject {
  const IconGroup* group;  // null for a system icon
};

struct CursorObject {
  uintptr_t systemId;
};

namespace {

std::vector<WNDCLASSEXA>& Classes() {
  static std::vector<WNDCLASSEXA> classes;
  return classes;
}

std::vector<std::string>& ClassNames() {
  static std::vector<std::string> names;
  return names;
}

// Class names compare without regard to ASCII case, as the system's do.
bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

std::vector<std::unique_ptr<IconObject>>& Icons() {
  static std::vector<std::unique_ptr<IconObject>> icons;
  return icons;
}

std::vector<std::unique_ptr<CursorObject>>& Cursors() {
  static std::vector<std::unique_ptr<CursorObject>> cursors;
  return cursors;
}

}  // namespace

namespace wm {

const WNDCLASSEXA* FindClass(const char* name) {
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  for (size_t i = 0; i < Classes().size(); ++i) {
    if (SameName(ClassNames()[i], name)) return &Classes()[i];
  }
  return nullptr;
}

const IconGroup* IconGroupOf(HICON icon) { return icon ? icon->group : nullptr; }

void ResetClasses() {
  Classes().clear();
  ClassNames().clear();
}

}  // namespace wm

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
      !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
      wm::FindClass(windowClass->lpszClassName)) {
    return 0;
  }
  // The class keeps its own copy of the name; the caller's string may go.
  ClassNames().emplace_back(windowClass->lpszClassName);
  Classes().push_back(*windowClass);
  Classes().back().lpszClassName = nullptr;
  Classes().back().lpszMenuName = nullptr;
  return static_cast<ATOM>(0xC000 + Classes().size() - 1);
}

// An icon group of the program's resources by id; a null instance asks for a
// system icon, which has no pictures of ours.
HICON LoadIconA(HINSTANCE instance, const char* iconName) {
  if (!IS_INTRESOURCE(iconName)) return nullptr;
  const IconGroup* group = nullptr;
  if (instance) {
    group = FindIconResource(static_cast<int>(reinterpret_cast<uintptr_t>(iconName)));
    if (!group) return nullptr;
  }
  for (auto& icon : Icons()) {
    if (icon->group == group) return icon.get();
  }
  Icons().push_back(std::make_unique<IconObject>(IconObject{group}));
  return Icons().back().get();
}

// Only the system's cursors (null instance) exist; the program has none.
HCURSOR LoadCursorA(HINSTANCE instance, const char* cursorName) {
  if (instance || !IS_INTRESOURCE(cursorName)) return nullptr;
  uintptr_t id = reinterpret_cast<uintptr_t>(cursorName);
  for (auto& cursor : Cursors()) {
    if (cursor->systemId == id) return cursor.get();
  }
  Cursors().push_back(std::make_unique<CursorObject>(CursorObject{id}));
  return Cursors().back().get();
}
