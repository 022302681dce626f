// Shift-JIS (code page 932) text conversion through iconv.
#pragma once

#include <string>
#include <string_view>

// Decodes a Shift-JIS byte string; bytes that are not valid Shift-JIS come
// out as U+FFFD.
std::string ShiftJisToUtf8(std::string_view shiftJis);
// Decodes to UTF-32 code points, for glyph lookup.
std::u32string ShiftJisToCodePoints(std::string_view shiftJis);
// The same into `codePoints`, reusing its storage: no allocation once it has
// room, so text drawn every frame costs no memory traffic.
void ShiftJisToCodePoints(std::string_view shiftJis, std::u32string& codePoints);
// Encodes UTF-8 as Shift-JIS; characters without a Shift-JIS form become '?'.
std::string Utf8ToShiftJis(std::string_view utf8);
