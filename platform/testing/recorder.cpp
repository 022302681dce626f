#include "platform/recorder.h"

#include <algorithm>
#include <charconv>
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
  std::snprintf(buffer, sizeof buffer, "%08" PRIx32, colour);
  return buffer;
}

}  // namespace

void SetOutput(std::FILE* out) { SetTraceFile(out); }
bool OutputFailed() { return TraceFileFailed(); }
void SetCapture(std::string* lines) { SetTraceCapture(lines); }
bool Enabled() { return TraceEnabled(); }

namespace {

// A trace line built in place: the sprite line comes on every draw, so it is
// formatted without temporary strings.
class LineBuffer {
 public:
  explicit LineBuffer(std::string_view word) { Append(word); }
  void Append(std::string_view text) {
    text.copy(next_, text.size());
    next_ += text.size();
  }
  void Float(float value) {
    *next_++ = ' ';
    next_ = WriteFloat(next_, end_, value);
  }
  void Int(int32_t value) {
    *next_++ = ' ';
    next_ = std::to_chars(next_, end_, value).ptr;
  }
  // " %08x"
  void Hex(uint32_t value) {
    *next_++ = ' ';
    char digits[8];
    char* last = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    size_t count = static_cast<size_t>(last - digits);
    next_ = std::fill_n(next_, sizeof digits - count, '0');
    next_ = std::copy(digits, last, next_);
  }
  void Newline() { *next_++ = '\n'; }
  std::string_view View() const { return std::string_view(buffer_, static_cast<size_t>(next_ - buffer_)); }

 private:
  // The word, then after a space each: 7 floats of at most 15 characters, 5
  // ints of at most 11 and the colour's 8 digits; the newline.
  char buffer_[256];
  char* next_ = buffer_;
  char* end_ = buffer_ + sizeof buffer_;
};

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
  SpriteKey key{{Bits(x), Bits(y), Bits(scaleX), Bits(scaleY), Bits(centreX), Bits(centreY), Bits(angle),
                 static_cast<uint32_t>(textureSlot), colour, static_cast<uint32_t>(srcLeft),
                 static_cast<uint32_t>(srcTop), static_cast<uint32_t>(srcWidth), static_cast<uint32_t>(srcHeight)}};
  SpriteLine& kept = SpriteLineEntry(key);
  if (kept.used && kept.key == key) {
    EmitTerminated(std::string_view(kept.text, kept.length));
    return;
  }
  LineBuffer line("sprite");
  for (float value : {x, y, scaleX, scaleY, centreX, centreY, angle}) line.Float(value);
  line.Int(textureSlot);
  line.Hex(colour);
  for (int32_t value : {srcLeft, srcTop, srcWidth, srcHeight}) line.Int(value);
  line.Newline();
  std::string_view made = line.View();
  EmitTerminated(made);
  if (made.size() <= sizeof kept.text) {
    kept.used = true;
    kept.key = key;
    kept.length = static_cast<uint8_t>(made.size());
    made.copy(kept.text, made.size());
  }
}

void Text(int32_t x, int32_t y, uint32_t colour, int32_t font, const char* shiftJisText) {
  if (!Enabled()) return;
  std::string_view text = shiftJisText ? shiftJisText : "";
  TextLine& kept = TextLineEntry(x, y, colour, font, text);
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

}  // namespace recorder
