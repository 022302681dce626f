// Bakes the page's text data (platform/text/baked_text.h) with the desktop's
// own engines: iconv's CP932 decoding of every byte and byte pair, and the
// masks the font engine renders, in each face the game opens, for printable
// ASCII and every character of the game's sources (their string literals are
// the game's strings). Usage: bake_text OUTPUT SOURCE...
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi_font.h"
#include "platform/shift_jis.h"
#include "platform/text/baked_text.h"
#include "platform/win32/dialog_paint.h"
#include "res/resources.h"

namespace {

// The faces gfx/text.cpp makes for the game's text, as D3DXCreateFont
// describes them: "ＭＳ ゴシック" in the Shift-JIS character set at cell
// heights 12, 16 (bold) and 32.
std::vector<fontengine::FontDescription> GameFaces() {
  std::vector<fontengine::FontDescription> faces;
  for (auto [height, weight] : {std::pair{12, FW_DONTCARE}, {16, FW_BOLD}, {32, FW_DONTCARE}}) {
    fontengine::FontDescription description;
    description.faceName = "ＭＳ ゴシック";
    description.cellHeight = height;
    description.weight = weight;
    description.japanese = true;
    faces.push_back(description);
  }
  const ModuleResources& resources = GameResources();
  for (int i = 0; i < resources.dialogCount; ++i)
    faces.push_back(dialogs::DialogFaceDescription(*resources.dialogs[i]));
  return faces;
}

// What iconv's CP932 makes of `bytes`: one code point, or none when they are
// not one whole character.
bool DecodeOne(iconv_t converter, const std::string& bytes, uint32_t* codePoint, bool* incomplete) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char32_t out[4];
  char* outPointer = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  size_t done = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
  *incomplete = done == static_cast<size_t>(-1) && errno == EINVAL;
  if (done == static_cast<size_t>(-1) || outLeft != sizeof out - sizeof(char32_t)) return false;
  *codePoint = out[0];
  return true;
}

bool BuildShiftJisTable(baked::ShiftJisTable* table) {
  iconv_t converter = iconv_open("UTF-32LE", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  for (int byte = 0; byte < 256; ++byte) {
    uint32_t codePoint = 0;
    bool incomplete = false;
    if (DecodeOne(converter, std::string(1, static_cast<char>(byte)), &codePoint, &incomplete)) {
      table->single[byte] = codePoint;
      continue;
    }
    table->single[byte] = incomplete ? baked::kLeadByte : baked::kNotACharacter;
    if (!incomplete) continue;
    auto& trails = table->pairs[static_cast<uint8_t>(byte)];
    for (int trail = 0; trail < 256; ++trail) {
      std::string pair{static_cast<char>(byte), static_cast<char>(trail)};
      if (!DecodeOne(converter, pair, &trails[trail], &incomplete)) trails[trail] = baked::kNotACharacter;
    }
  }
  iconv_close(converter);
  return true;
}

// The table must decode as the desktop does: every byte, every pair and
// every pair followed by a byte that could start another.
bool DecodesAsDesktop(const baked::ShiftJisTable& table) {
  std::u32string byTable;
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string bytes(1, static_cast<char>(first));
      if (second >= 0) bytes += static_cast<char>(second);
      for (char last : {'\x81', 'A'}) {
        std::string tried = second >= 0 ? bytes + last : bytes;
        baked::Decode(table, tried, byTable);
        if (byTable != ShiftJisToCodePoints(tried)) {
          std::fprintf(stderr, "bake_text: the table decodes %02X %02X otherwise than iconv\n", first, second & 0xFF);
          return false;
        }
        if (second < 0) break;
      }
    }
  }
  return true;
}

// Printable ASCII and every character of the sources, as the game's strings
// reach the font engine: through Shift-JIS and back.
std::set<char32_t> Characters(const std::vector<std::string>& sourcePaths, bool* ok) {
  std::string utf8;
  for (int c = 0x20; c < 0x7F; ++c) utf8 += static_cast<char>(c);
  for (const std::string& path : sourcePaths) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "bake_text: cannot read %s\n", path.c_str());
      *ok = false;
      continue;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t i = 0; i < text.size(); ++i) {
      auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x80) {
        size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        utf8 += text.substr(i, length) + " ";
        i += length - 1;
      }
    }
  }
  std::set<char32_t> characters;
  for (char32_t c : ShiftJisToCodePoints(Utf8ToShiftJis(utf8))) {
    if (c != U'\n' && c != U'\uFFFD') characters.insert(c);
  }
  return characters;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bake_text OUTPUT SOURCE...\n");
    return 2;
  }
  baked::Text text;
  if (!BuildShiftJisTable(&text.shiftJis) || !DecodesAsDesktop(text.shiftJis)) {
    std::fprintf(stderr, "bake_text: no CP932 decoding to bake\n");
    return 1;
  }
  bool ok = true;
  std::set<char32_t> characters = Characters(std::vector<std::string>(argv + 2, argv + argc), &ok);
  for (const fontengine::FontDescription& description : GameFaces()) {
    if (baked::FindFace(text.faces, description)) continue;
    fontengine::FaceMetrics metrics;
    fontengine::GlyphSource* source = fontengine::OpenGlyphSource(description, &metrics);
    if (!source) {
      std::fprintf(stderr, "bake_text: no font for %s at %d pixels\n", description.faceName.c_str(),
                   description.cellHeight);
      return 1;
    }
    baked::Face face{description, metrics, {}};
    for (char32_t c : characters) face.glyphs[c] = fontengine::RenderGlyph(source, c);
    fontengine::CloseGlyphSource(source);
    text.faces.push_back(std::move(face));
  }
  std::vector<uint8_t> bytes = baked::Serialize(text);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "bake_text: cannot write %s\n", argv[1]);
    return 1;
  }
  return ok ? 0 : 1;
}
