/*
 * Turns reports of what the game draws, plays and does into lines of a text trace. Apart from
 * DisplayMode's report to the script recorder, nothing is built or sent while Enabled() is false.
 * Short lines are built here and go to Emit without a newline; text lines are kept in the memo
 * with theirs and go to EmitTerminated; sprites and number lines are passed on as raw 32-bit
 * words.
 */
#include "platform/recorder.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/shift_jis.h"
#include "platform/testing/float_text.h"
#include "platform/testing/script_recorder.h"
#include "platform/testing/trace_memo.h"
#include "platform/testing/trace_output.h"

namespace recorder {
namespace {

// Quoted text: a line break as \n, backslashes and quotes escaped.
std::string Quote(const char* shiftJisText) {
  // Decoded before escaping, because the second byte of a Shift-JIS character can be 0x5C, the
  // backslash, and escaping raw bytes would break such a character.
  std::string decoded = ShiftJisToUtf8(shiftJisText ? shiftJisText : "");
  std::string quoted = "\"";
  for (char c : decoded) {
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::string Colour(uint32_t colour) {
  char buffer[16];
  // Padded to eight digits: 0xFF00 gives 0000ff00.
  std::snprintf(buffer, sizeof buffer, "%08" PRIx32, colour);
  return buffer;
}

}  // namespace

void SetOutput(std::FILE* out) { SetTraceFile(out); }
bool OutputFailed() { return TraceFileFailed(); }
void SetCapture(std::string* lines) { SetTraceCapture(lines); }
bool Enabled() { return TraceEnabled(); }

namespace {

// The exact bits, 1.0f as 0x3F800000, so that 0.0f and -0.0f make different sprite keys.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

std::string FormatFloat(float value) {
  char buffer[32];
  return std::string(buffer, WriteFloat(buffer, buffer + sizeof buffer, value));
}

void Frame(int32_t frame) {
  if (Enabled()) Emit("frame " + std::to_string(frame));
}

void Sprite(float x, float y, float scaleX, float scaleY, float centreX, float centreY, float angle,
            int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
            int32_t srcHeight) {
  if (!Enabled()) return;
  // SpriteLineText reads the words by position: 0 to 6 as floats, 7 as the slot, 8 as the colour,
  // 9 to 12 as the source rectangle.
  SpriteKey key{{Bits(x), Bits(y), Bits(scaleX), Bits(scaleY), Bits(centreX), Bits(centreY), Bits(angle),
                 static_cast<uint32_t>(textureSlot), colour, static_cast<uint32_t>(srcLeft),
                 static_cast<uint32_t>(srcTop), static_cast<uint32_t>(srcWidth), static_cast<uint32_t>(srcHeight)}};
  EmitSprite(key);
}

void Text(int32_t x, int32_t y, uint32_t colour, int32_t font, const char* shiftJisText) {
  if (!Enabled()) return;
  std::string_view text = shiftJisText ? shiftJisText : "";
  TextLine& kept = TextLineEntry(x, y, colour, font, text);
  // The entry is picked by hash and may hold another call's line, so every argument is compared.
  // Without `used`, a fresh entry would match a call with all zeros and empty text and give an
  // empty line.
  if (!(kept.used && kept.x == x && kept.y == y && kept.colour == colour && kept.font == font &&
        kept.shiftJis == text)) {
    kept.used = true;
    kept.x = x;
    kept.y = y;
    kept.colour = colour;
    kept.font = font;
    kept.shiftJis.assign(text);
    kept.line = "text " + std::to_string(x) + " " + std::to_string(y) + " " + Colour(colour) + " " +
                std::to_string(font) + " " + Quote(shiftJisText) + "\n";
  }
  EmitTerminated(kept.line);
}

void Sound(int32_t slot) {
  if (Enabled()) Emit("sound " + std::to_string(slot));
}

void Reset() {
  if (Enabled()) Emit("reset");
}

// The first placement is also the dialog's choice for a game recording.
void DisplayMode(int32_t mode) {
  // Stands before the Enabled() check, since a game recording needs the mode even when no trace is
  // written.
  script_recorder::DisplayModePlaced(mode);
  if (Enabled()) Emit("displaymode " + std::to_string(mode));
}

void Message(const char* shiftJisText) {
  if (Enabled()) Emit("message " + Quote(shiftJisText));
}

void Exit(int code) {
  if (Enabled()) Emit("exit " + std::to_string(code));
}

void Line(const std::string& line) {
  if (Enabled()) Emit(line);
}

TraceNumber IntNumber(int32_t value) { return TraceNumber{false, static_cast<uint32_t>(value)}; }
TraceNumber FloatNumber(float value) { return TraceNumber{true, Bits(value)}; }

void NumbersLine(std::string_view word, const TraceNumber* numbers, size_t count) {
  if (Enabled()) EmitNumbers(word, numbers, count);
}

}  // namespace recorder
