// The program's resources, as the window manager finds them by id: dialog
// templates and icon groups. The game's own are defined in res/ and handed
// over by its entry points.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// Dialog styles and control kinds used by dialog templates.
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

struct DialogControlTemplate {
  int id;                   // -1 for a control without an id
  DWORD buttonStyle;        // one of the BS_ kinds
  DWORD style;              // WS_TABSTOP, WS_GROUP
  const char* text;         // Shift-JIS
  int x, y, width, height;  // dialog units
};

struct DialogTemplate {
  int id;
  uint16_t language;  // 1041 for Japanese
  DWORD style;
  const char* caption;  // Shift-JIS
  int fontPoints;
  const char* fontFace;     // Shift-JIS
  int x, y, width, height;  // dialog units
  const DialogControlTemplate* controls;
  int controlCount;
};

// One image of an icon group: straight-alpha ARGB pixels, rows top to bottom.
struct IconImage {
  int width;
  int height;
  const uint32_t* pixels;
};

struct IconGroup {
  int id;
  const IconImage* images;
  int imageCount;
};

// A program's resources, as its executable carries them.
struct ModuleResources {
  const DialogTemplate* const* dialogs;
  int dialogCount;
  const IconGroup* const* icons;
  int iconCount;
};

// The program hands its resources to the system once, before its entry
// point runs (the loader maps them with the executable); null forgets them.
void SetModuleResources(const ModuleResources* resources);
// Among them by id; null when there is none of that id.
const DialogTemplate* FindDialogResource(int id);
const IconGroup* FindIconResource(int id);
// The icon the system shows for the program's windows that name none (its
// dialogs), as a file manager shows a program's first icon; null for none.
const IconGroup* ProgramIconResource();
