// What a GDI handle stands for: a brush with its colour, or a font with the
// logical description it was created from. Stock objects live for the whole
// program and deleting them does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

enum class GdiKind { Brush, Font };

// The arguments of CreateFontA, kept as given.
struct LogicalFont {
  int height;
  int width;
  int escapement;
  int orientation;
  int weight;
  DWORD italic;
  DWORD underline;
  DWORD strikeOut;
  DWORD charSet;
  DWORD outputPrecision;
  DWORD clipPrecision;
  DWORD quality;
  DWORD pitchAndFamily;
  std::string faceName;  // Shift-JIS bytes
};

struct GdiObject {
  GdiKind kind;
  bool stock;
  uint32_t brushColour;  // 0xAARRGGBB, brushes only
  LogicalFont font;      // fonts only
};

// The live object behind a handle; null for null, deleted or unknown handles.
const GdiObject* FindGdiObject(HGDIOBJ object);
