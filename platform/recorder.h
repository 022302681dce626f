// The call recorder: the headless backend's record of what the game drew,
// printed and played, one frame-trace line per call. It has no Windows
// counterpart; the game's drawing, text, sound and display-mode operations
// report to it, and it stays silent unless an output is set (the replay tool
// and the tests set one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace recorder {

// Lines go to `output` (null: recording off), some kilobytes at a time, from
// a thread of their own: all of them have reached it when the output is set
// again (to null at the end).
void SetOutput(std::FILE* output);
// True once a line could not be written to the output (a full disk), of the
// lines written so far; it stays true after the output is set to null, until
// another is set.
bool OutputFailed();
// Lines are appended to `lines` as well (null: none); for tests.
void SetCapture(std::string* lines);
bool Enabled();

void Frame(int32_t frame);
void Sprite(float x, float y, float scaleX, float scaleY, float centreX, float centreY, float angle,
            int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth, int32_t srcHeight);
void Text(int32_t x, int32_t y, uint32_t colour, int32_t font, const char* shiftJisText);
void Sound(int32_t slot);
void Reset();
void DisplayMode(int32_t mode);
void Message(const char* shiftJisText);
void Exit(int code);
// Any other line, already formatted (the replay's state dump).
void Line(const std::string& line);

// A number of a numbers line: an int as %d, a float as FormatFloat prints it.
struct TraceNumber {
  bool isFloat;
  uint32_t bits;
};
TraceNumber IntNumber(int32_t value);
TraceNumber FloatNumber(float value);
constexpr size_t kMostLineNumbers = 32;
// The line "WORD N1 N2 ...", made from the numbers where the trace is
// written rather than on the calling thread (the replay's object lines).
void NumbersLine(std::string_view word, const TraceNumber* numbers, size_t count);
template <size_t N>
void NumbersLine(std::string_view word, const TraceNumber (&numbers)[N]) {
  static_assert(N <= kMostLineNumbers);
  NumbersLine(word, numbers, N);
}

// "%.9g" of a 32-bit float: the shortest form that reads back exactly.
std::string FormatFloat(float value);

}  // namespace recorder
