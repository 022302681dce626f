/*
 * Turns each reported call into a line of text and passes it to Emit, which copies it to a file, a
 * string or both. The two destinations are shared globals set by SetOutput and SetCapture; while
 * both are null, the reporting functions return before formatting anything.
 */
#include "platform/recorder.h"

#include <cinttypes>

#include "platform/sjis.h"

namespace recorder {
namespace {

// Neither destination is owned: nothing here closes the file or frees the string, so each must
// stay valid until it is replaced or set to null.
std::FILE* output = nullptr;
std::string* capture = nullptr;

void Emit(const std::string& line) {
  if (output) {
    std::fputs(line.c_str(), output);
    std::fputc('\n', output);
  }
  if (capture) {
    capture->append(line);
    capture->push_back('\n');
  }
}

// Quoted text: a line break as \n, backslashes and quotes escaped.
std::string Quote(const char* shiftJisText) {
  // Null is treated as empty text. Decoding comes before escaping because the second byte of a
  // Shift-JIS character can equal a backslash (0x5C); in UTF-8 that byte is only ever a real
  // backslash.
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
  // Zero-padded to eight lower-case digits, so 0xFF00 gives 0000ff00.
  std::snprintf(buffer, sizeof buffer, "%08" PRIx32, colour);
  return buffer;
}

}  // namespace

void SetOutput(std::FILE* out) { output = out; }
void SetCapture(std::string* lines) { capture = lines; }
bool Enabled() { return output || capture; }

std::string FormatFloat(float value) {
  char buffer[32];
  // %g drops trailing zeros: 1.0f gives 1, while 0.1f gives 0.100000001.
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
  return buffer;
}

void Frame(int32_t frame) {
  if (Enabled()) Emit("frame " + std::to_string(frame));
}

void Sprite(float x, float y, float scaleX, float scaleY, float centreX, float centreY, float angle,
            int32_t textureSlot, uint32_t colour, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
            int32_t srcHeight) {
  if (!Enabled()) return;
  Emit("sprite " + FormatFloat(x) + " " + FormatFloat(y) + " " + FormatFloat(scaleX) + " " + FormatFloat(scaleY) +
       " " + FormatFloat(centreX) + " " + FormatFloat(centreY) + " " + FormatFloat(angle) + " " +
       std::to_string(textureSlot) + " " + Colour(colour) + " " + std::to_string(srcLeft) + " " +
       std::to_string(srcTop) + " " + std::to_string(srcWidth) + " " + std::to_string(srcHeight));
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

// The text is not escaped, so a line break inside it would split the record in two.
void Line(const std::string& line) {
  if (Enabled()) Emit(line);
}

}  // namespace recorder
