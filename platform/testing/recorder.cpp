#include "platform/recorder.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <string_view>

#include "platform/text/sjis.h"

namespace recorder {
namespace {

std::FILE* output = nullptr;
std::string* capture = nullptr;

void Emit(std::string_view line) {
  if (output) {
    std::fwrite(line.data(), 1, line.size(), output);
    std::fputc('\n', output);
  }
  if (capture) {
    capture->append(line);
    capture->push_back('\n');
  }
}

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

void SetOutput(std::FILE* out) { output = out; }
bool OutputFailed() { return output && std::ferror(output); }
void SetCapture(std::string* lines) { capture = lines; }
bool Enabled() { return output || capture; }

namespace {

// "%.9g" of a float. A whole number below 10^9 in size prints as its digits
// alone (no exponent, no point), so it is written as an integer; every other
// value goes through to_chars, which with a precision formats as printf does.
char* WriteFloat(char* out, char* end, float value) {
  if (value == std::trunc(value) && std::fabs(value) < 1e9f && !(value == 0 && std::signbit(value))) {
    return std::to_chars(out, end, static_cast<int64_t>(value)).ptr;
  }
  return std::to_chars(out, end, static_cast<double>(value), std::chars_format::general, 9).ptr;
}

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
  std::string_view View() const { return std::string_view(buffer_, static_cast<size_t>(next_ - buffer_)); }

 private:
  // The word, then after a space each: 7 floats of at most 15 characters, 5
  // ints of at most 11 and the colour's 8 digits.
  char buffer_[256];
  char* next_ = buffer_;
  char* end_ = buffer_ + sizeof buffer_;
};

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
  LineBuffer line("sprite");
  for (float value : {x, y, scaleX, scaleY, centreX, centreY, angle}) line.Float(value);
  line.Int(textureSlot);
  line.Hex(colour);
  for (int32_t value : {srcLeft, srcTop, srcWidth, srcHeight}) line.Int(value);
  Emit(line.View());
}

void Text(int32_t x, int32_t y, uint32_t colour, int32_t font, const char* shiftJisText) {
  if (!Enabled()) return;
  Emit("text " + std::to_string(x) + " " + std::to_string(y) + " " + Colour(colour) + " " + std::to_string(font) +
       " " + Quote(shiftJisText));
}

void Sound(int32_t slot) {
  if (Enabled()) Emit("sound " + std::to_string(slot));
}

void Reset() {
  if (Enabled()) Emit("reset");
}

void DisplayMode(int32_t mode) {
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
