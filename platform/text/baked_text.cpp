/*
 * Converts text between Shift-JIS and code points by table lookup, and stores those tables
 * together with faces and their glyph masks as one block of bytes. Serialize pushes a Text through
 * Writer, and Parse pulls it back through Reader field by field in the same order, so a change to
 * one needs the matching change in the other. The bytes carry no field tags: a value's place alone
 * says what it is. A parsed Text then supplies the table for Decode and Encode and the faces for
 * FindFace, whose result GlyphOf searches.
 */
#include "platform/text/baked_text.h"

#include <cstring>

namespace baked {

void Decode(const ShiftJisTable& table, std::string_view shiftJis, std::u32string& codePoints) {
  codePoints.clear();
  for (size_t i = 0; i < shiftJis.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(shiftJis[i]);
    uint32_t single = table.single[byte];
    // A lead byte that ends the input fails the second test: with size 3 and i at 2, 3 < 3 is
    // false, so nothing is read past the end and the byte becomes U+FFFD below.
    if (single == kLeadByte && i + 1 < shiftJis.size()) {
      auto lead = table.pairs.find(byte);
      uint32_t pair = lead == table.pairs.end() ? kNotACharacter : lead->second[static_cast<uint8_t>(shiftJis[i + 1])];
      if (pair != kNotACharacter) {
        codePoints.push_back(pair);
        // Steps over the trail byte. A failed pair skips this, so its second byte is looked up
        // again as a character of its own.
        ++i;
        continue;
      }
    }
    codePoints.push_back(single == kLeadByte || single == kNotACharacter ? U'\uFFFD' : single);
  }
}

// Searches the tables backwards, single bytes before pairs and each in rising order, so a code
// point with several encodings gets the shortest, then the lowest. One without any costs a pass
// over 256 entries plus 256 for each lead byte.
std::string Encode(const ShiftJisTable& table, std::u32string_view codePoints) {
  std::string result;
  for (char32_t codePoint : codePoints) {
    bool found = false;
    for (int byte = 0; byte < 256 && !found; ++byte) {
      if (table.single[byte] == codePoint) {
        result += static_cast<char>(byte);
        found = true;
      }
    }
    for (auto lead = table.pairs.begin(); lead != table.pairs.end() && !found; ++lead) {
      for (int trail = 0; trail < 256 && !found; ++trail) {
        if (lead->second[trail] == codePoint) {
          result += static_cast<char>(lead->first);
          result += static_cast<char>(trail);
          found = true;
        }
      }
    }
    if (!found) result += '?';
  }
  return result;
}

namespace {

constexpr char kMagic[8] = {'Z', 'O', 'R', 'T', 'E', 'X', 'T', '1'};

class Writer {
 public:
  void U8(uint32_t value) { bytes.push_back(static_cast<uint8_t>(value)); }
  // Low byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12. U8's
  // cast drops the higher bits.
  void U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) U8(value >> shift);
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void String(const std::string& value) {
    U32(static_cast<uint32_t>(value.size()));
    bytes.insert(bytes.end(), value.begin(), value.end());
  }
  std::vector<uint8_t> bytes;
};

// Reads with every length checked against what is left; a short read marks
// the whole parse failed and gives zeros from then on.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), left_(size) {}
  // On failure `out` is left untouched, so U8 and U32 start from zeroed storage to give their
  // zeros.
  bool Take(void* out, size_t count) {
    if (!ok_ || count > left_) {
      ok_ = false;
      return false;
    }
    std::memcpy(out, data_, count);
    data_ += count;
    left_ -= count;
    return true;
  }
  uint32_t U8() {
    uint8_t value = 0;
    Take(&value, 1);
    return value;
  }
  uint32_t U32() {
    uint8_t raw[4] = {0, 0, 0, 0};
    Take(raw, 4);
    // The top byte is widened to unsigned first, since 0x80 or more shifted by 24 does not fit an
    // int.
    return raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<uint32_t>(raw[3]) << 24;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  std::string String() {
    uint32_t size = U32();
    // Checked before the string is built, so a false length cannot cause a huge allocation.
    if (size > left_) ok_ = false;
    if (!ok_) return std::string();
    std::string value(reinterpret_cast<const char*>(data_), size);
    data_ += size;
    left_ -= size;
    return value;
  }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && left_ == 0; }
  size_t Left() const { return left_; }

 private:
  const uint8_t* data_;
  size_t left_;
  bool ok_ = true;
};

// The largest cell, glyph mask side and glyph offset or advance a bake may
// give, in pixels: far beyond any face the game opens, and small enough
// that the font engine's sums over a text's glyphs and lines cannot
// overflow an int for any text the game draws.
constexpr int32_t kLargestCell = 1024;
constexpr int32_t kLargestGlyphSpan = 4096;

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The ascent may equal the cell height, which leaves no descent.
bool SaneMetrics(const fontengine::FaceMetrics& metrics) {
  return Within(metrics.cellHeight, 1, kLargestCell) && Within(metrics.ascent, 0, metrics.cellHeight);
}

bool SaneGlyph(const fontengine::Glyph& glyph) {
  return Within(glyph.left, -kLargestGlyphSpan, kLargestGlyphSpan) &&
         Within(glyph.top, -kLargestGlyphSpan, kLargestGlyphSpan) && Within(glyph.width, 0, kLargestGlyphSpan) &&
         Within(glyph.height, 0, kLargestGlyphSpan) && Within(glyph.advance, 0, kLargestGlyphSpan);
}

}  // namespace

std::vector<uint8_t> Serialize(const Text& text) {
  Writer out;
  out.bytes.assign(kMagic, kMagic + sizeof kMagic);
  for (uint32_t codePoint : text.shiftJis.single) out.U32(codePoint);
  out.U32(static_cast<uint32_t>(text.shiftJis.pairs.size()));
  for (const auto& [lead, trails] : text.shiftJis.pairs) {
    out.U8(lead);
    for (uint32_t codePoint : trails) out.U32(codePoint);
  }
  out.U32(static_cast<uint32_t>(text.faces.size()));
  for (const Face& face : text.faces) {
    out.String(face.description.faceName);
    out.I32(face.description.cellHeight);
    out.U8(face.description.heightIsEm);
    out.I32(face.description.weight);
    out.U8(face.description.japanese);
    out.String(face.metrics.family);
    out.I32(face.metrics.cellHeight);
    out.I32(face.metrics.ascent);
    out.U8(face.metrics.emboldened);
    out.U32(static_cast<uint32_t>(face.glyphs.size()));
    for (const auto& [codePoint, glyph] : face.glyphs) {
      out.U32(codePoint);
      out.I32(glyph.left);
      out.I32(glyph.top);
      out.I32(glyph.width);
      out.I32(glyph.height);
      out.I32(glyph.advance);
      // No length is written: Parse works it out as width times height, so the coverage must hold
      // exactly that many bytes.
      out.bytes.insert(out.bytes.end(), glyph.coverage.begin(), glyph.coverage.end());
    }
  }
  return out.bytes;
}

bool Parse(const uint8_t* data, size_t size, Text* text) {
  Reader in(data, size);
  char magic[sizeof kMagic];
  if (!in.Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return false;
  // Filled apart from `*text`, which stays as it was when any check fails.
  Text parsed;
  for (uint32_t& codePoint : parsed.shiftJis.single) codePoint = in.U32();
  uint32_t leads = in.U32();
  // The count comes from the data, so the loop also ends at the first short read; a false count of
  // four billion does not keep it running.
  for (uint32_t i = 0; i < leads && in.Ok(); ++i) {
    auto& trails = parsed.shiftJis.pairs[static_cast<uint8_t>(in.U8())];
    for (uint32_t& codePoint : trails) codePoint = in.U32();
  }
  uint32_t faces = in.U32();
  for (uint32_t i = 0; i < faces && in.Ok(); ++i) {
    Face face;
    face.description.faceName = in.String();
    face.description.cellHeight = in.I32();
    face.description.heightIsEm = in.U8() != 0;
    face.description.weight = in.I32();
    face.description.japanese = in.U8() != 0;
    face.metrics.family = in.String();
    face.metrics.cellHeight = in.I32();
    face.metrics.ascent = in.I32();
    face.metrics.emboldened = in.U8() != 0;
    // After a short read the metrics may be mere zeros; the loops then stop and AtEnd gives the
    // refusal.
    if (in.Ok() && !SaneMetrics(face.metrics)) return false;
    uint32_t glyphs = in.U32();
    for (uint32_t g = 0; g < glyphs && in.Ok(); ++g) {
      char32_t codePoint = in.U32();
      // Initialisers in braces are evaluated left to right, so the five reads follow the order
      // Serialize wrote.
      fontengine::Glyph glyph{in.I32(), in.I32(), in.I32(), in.I32(), in.I32(), {}};
      // A mask larger than what is left cannot be whole.
      if (!in.Ok() || !SaneGlyph(glyph) ||
          static_cast<uint64_t>(glyph.width) * static_cast<uint64_t>(glyph.height) > in.Left())
        return false;
      glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
      if (!glyph.coverage.empty()) in.Take(glyph.coverage.data(), glyph.coverage.size());
      // A code point that comes twice keeps its later glyph.
      face.glyphs[codePoint] = std::move(glyph);
    }
    parsed.faces.push_back(std::move(face));
  }
  // Refuses leftover bytes as well as a failed read.
  if (!in.AtEnd()) return false;
  *text = std::move(parsed);
  return true;
}

// Fields are compared as given, without resolving defaults: a face baked with weight 0 is not
// found for weight 400. The pointer refers into `faces` and lasts only while that vector keeps its
// elements in place.
const Face* FindFace(const std::vector<Face>& faces, const fontengine::FontDescription& description) {
  for (const Face& face : faces) {
    const fontengine::FontDescription& baked = face.description;
    if (baked.faceName == description.faceName && baked.cellHeight == description.cellHeight &&
        baked.heightIsEm == description.heightIsEm && baked.weight == description.weight &&
        baked.japanese == description.japanese)
      return &face;
  }
  return nullptr;
}

fontengine::Glyph GlyphOf(const Face& face, char32_t codePoint) {
  auto found = face.glyphs.find(codePoint);
  return found == face.glyphs.end() ? fontengine::Glyph{0, 0, 0, 0, 0, {}} : found->second;
}

std::string Utf8Of(std::u32string_view codePoints) {
  std::string utf8;
  for (char32_t c : codePoints) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Shifts bind tighter than the bit operators, so no more brackets are needed. U+3042 gives
      // E3 81 82: 3 from the top four bits, then 1 and 2 from six bits each.
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace baked
