/*
 * Draws Shift-JIS text on a software 320 by 240 device and checks the pixels left in its back
 * buffer, the recorded trace, or both. The first fixture sets up the global `device` that the
 * game's text calls draw on; tests of those calls run CreateFonts, which fills the global `fonts`
 * table, then PrintText, whose last argument picks the font. The second fixture leaves that table
 * out and drives D3DX font objects directly, comparing some results with a drawing made by the
 * font engine from code points. Device, fonts, trace capture and injected faults are shared state,
 * so teardown has to put them all back for the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "gfx/graphics.h"
#include "gfx/text.h"
#include "platform/d3d/software_device.h"
#include "platform/d3dx9.h"
#include "platform/gdi_font.h"
#include "platform/recorder.h"
#include "platform/shift_jis.h"
#include "platform/shift_jis_literal.h"
#include "platform/testing/fault.h"
#include "platform/text/font_engine.h"
#include "tests/platform/text/text_test_support.h"

namespace {

// A software device of the game's screen, set as the game's `device`, with a
// black back buffer.
class TextOnDevice : public testing::Test {
 protected:
  void SetUp() override {
    direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d_, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 320;
    params.BackBufferHeight = 240;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    ASSERT_EQ(direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &params, &device),
              D3D_OK);
    ClearScreen();
  }
  // This runs even when an assertion stopped SetUp halfway, hence the null checks. Fonts go before
  // the device they were made on, and the capture is dropped because it points at a string local
  // to the test that set it.
  void TearDown() override {
    ReleaseFonts();
    recorder::SetCapture(nullptr);
    fault::ClearAll();
    if (device) device->Release();
    device = nullptr;
    if (direct3d_) direct3d_->Release();
  }

  static Surface Screen() { return DeviceBackBuffer(device); }
  // Opaque black by default. Rows are filled one at a time, stepping by the pitch, which may be
  // larger than the width.
  static void ClearScreen(uint32_t colour = 0xFF000000u) {
    Surface screen = Screen();
    for (int y = 0; y < screen.height; ++y)
      std::fill_n(screen.pixels + static_cast<ptrdiff_t>(y) * screen.pitch, screen.width, colour);
  }
  // Packs the rows without any pitch padding, so two snapshots, or a snapshot and an engine
  // drawing of the same size, compare as plain vectors.
  static std::vector<uint32_t> Snapshot() {
    Surface screen = Screen();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < screen.height; ++y)
      pixels.insert(pixels.end(), screen.pixels + static_cast<ptrdiff_t>(y) * screen.pitch,
                    screen.pixels + static_cast<ptrdiff_t>(y) * screen.pitch + screen.width);
    return pixels;
  }

  IDirect3D9* direct3d_ = nullptr;
};

TEST_F(TextOnDevice, CreateFontsMakesAllThreeFontsAtTheGamesHeights) {
  CreateFonts();
  // A line drawn is as tall as the height its GDI font was made with.
  const int heights[kFontCount] = {12, 16, 32};
  for (int i = 0; i < kFontCount; ++i) {
    ASSERT_NE(fonts[i], nullptr) << i;
    // An empty rectangle is enough: DT_NOCLIP leaves only its top left corner in use, and the
    // return value is the height of the text.
    RECT rect{0, 0, 0, 0};
    EXPECT_EQ(fonts[i]->DrawTextA("A", -1, &rect, DT_NOCLIP, 0xFFFFFFFFu), heights[i]) << "font " << i;
  }
}

// The height must match the one CreateFonts gives that font, as the bounds of the placement test
// are worked out from it.
struct PlacementCase {
  int font;
  int cellHeight;
};

class PrintTextPlacement : public TextOnDevice, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PrintTextPlacement, TextCellTopLeftIsAtTheGivenPoint) {
  CreateFonts();
  const int x = 21, y = 33;
  PrintText(x, y, "最大飛距離 0m 残りレンガ 10個"_sjis, 0xFFFFFFFFu, GetParam().font);
  Ink ink = FindInk(Screen());
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.left, x);
  // Glyphs rarely touch the edge of their cell, so some slack is allowed. For the 32-pixel font at
  // y = 33 the ink must start in rows 33 to 41 and end above row 65.
  EXPECT_LE(ink.left, x + 2);
  EXPECT_GE(ink.top, y);
  EXPECT_LE(ink.top, y + GetParam().cellHeight / 4);
  EXPECT_LT(ink.bottom, y + GetParam().cellHeight);
}

INSTANTIATE_TEST_SUITE_P(Fonts, PrintTextPlacement,
                         testing::Values(PlacementCase{0, 12}, PlacementCase{1, 16}, PlacementCase{2, 32}));

TEST_F(TextOnDevice, FontsOutsideTheTableDrawNothingButAreRecorded) {
  CreateFonts();
  std::string trace;
  recorder::SetCapture(&trace);
  // The valid indices are 0 to 2, so 3 and -1 are the nearest ones outside at either end.
  PrintText(10, 10, "クリック"_sjis, 0xFFFFFFFFu, 3);
  PrintText(10, 10, "クリック"_sjis, 0xFFFFFFFFu, -1);
  EXPECT_TRUE(FindInk(Screen()).Empty());
  EXPECT_EQ(trace, Utf8(u8"text 10 10 ffffffff 3 \"クリック\"\ntext 10 10 ffffffff -1 \"クリック\"\n"));
}

TEST_F(TextOnDevice, EveryCallIsRecordedBeforeDrawing) {
  CreateFonts();
  std::string trace;
  recorder::SetCapture(&trace);
  PrintText(-4, 230, "残り\n10個"_sjis, 0x64000000u, 1);
  // The line break is recorded as a backslash and an n, which keeps one call on one line of the
  // trace, and the Shift-JIS text comes out as UTF-8.
  EXPECT_EQ(trace, Utf8(u8"text -4 230 64000000 1 \"残り\\n10個\"\n"));
}

TEST_F(TextOnDevice, TranslucentShadowIsDrawnAtFortyPercent) {
  CreateFonts();
  PrintText(0, 0, "■"_sjis, 0x64FFFFFFu, 2);
  // Pixel (16, 16) lies in the middle of the solid square in its 32-pixel cell. White at alpha
  // 0x64 over black gives 255 * 100 / 255 = 100, which is 0x64 again; the tolerance of 1 is for
  // rounding.
  EXPECT_NEAR(static_cast<int>(Screen().pixels[16 * Screen().pitch + 16] & 0xFF), 0x64, 1);
}

TEST_F(TextOnDevice, TextPastTheScreenEdgeIsCutOnlyByTheScreen) {
  CreateFonts();
  // From (300, 225) only 20 columns and 15 rows of the screen are left, so the ink must run up to
  // the last column, 319, and close to the last row, 239.
  PrintText(300, 225, "表示表示"_sjis, 0xFFFFFFFFu, 1);
  Ink ink = FindInk(Screen());
  ASSERT_FALSE(ink.Empty());
  EXPECT_EQ(ink.right, 319);
  EXPECT_GE(ink.bottom, 237);
}

TEST_F(TextOnDevice, TextIsTheSameAfterADeviceReset) {
  CreateFonts();
  PrintText(40, 40, "クリックしてスタート"_sjis, 0xFFFFFFFFu, 1);
  PrintText(40, 80, "左クリックで投げる"_sjis, 0xFFFFFFFFu, 0);
  std::vector<uint32_t> before = Snapshot();
  // Only the fonts are released and made again; the device stays the same. The drawing in between
  // shows that PrintText copes with an empty table and leaves the screen black for the second
  // snapshot.
  ReleaseFonts();
  for (ID3DXFont* font : fonts) EXPECT_EQ(font, nullptr);
  ClearScreen();
  PrintText(40, 40, "クリックしてスタート"_sjis, 0xFFFFFFFFu, 1);
  EXPECT_TRUE(FindInk(Screen()).Empty());
  CreateFonts();
  PrintText(40, 40, "クリックしてスタート"_sjis, 0xFFFFFFFFu, 1);
  PrintText(40, 80, "左クリックで投げる"_sjis, 0xFFFFFFFFu, 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TextOnDevice, ReleasingTwiceIsHarmless) {
  CreateFonts();
  ReleaseFonts();
  ReleaseFonts();
  for (ID3DXFont* font : fonts) EXPECT_EQ(font, nullptr);
}

TEST_F(TextOnDevice, FontThatCannotBeMadeStaysAbsentAndDrawsNothing) {
  // One failure of each kind: the first costs font 0 its GDI font, the second is still pending
  // when font 1 is made, and font 2 finds neither.
  fault::Fail("CreateFontA", 1);
  fault::Fail("D3DXCreateFont", 1);
  CreateFonts();
  EXPECT_EQ(fonts[0], nullptr);
  EXPECT_EQ(fonts[1], nullptr);
  EXPECT_NE(fonts[2], nullptr);
  PrintText(0, 0, "表示"_sjis, 0xFFFFFFFFu, 0);
  PrintText(0, 0, "表示"_sjis, 0xFFFFFFFFu, 1);
  EXPECT_TRUE(FindInk(Screen()).Empty());
}

TEST_F(TextOnDevice, WithoutAnyInstalledFontNothingIsDrawnAndNothingBreaks) {
  NoFontsInstalled noFonts;
  CreateFonts();
  for (ID3DXFont* font : fonts) EXPECT_EQ(font, nullptr);
  // Covers the three empty slots as well as an index outside the table at either end.
  for (int font = -1; font <= 3; ++font) PrintText(0, 0, "表示"_sjis, 0xFFFFFFFFu, font);
  EXPECT_TRUE(FindInk(Screen()).Empty());
}

TEST_F(TextOnDevice, BoldFontLaysDownMoreInkThanRegularOfTheSameSize) {
  HFONT regularGdi = CreateFontA(16, 0, 0, 0, FW_DONTCARE, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                                 "ＭＳ ゴシック"_sjis);
  ID3DXFont* regular = nullptr;
  ASSERT_EQ(D3DXCreateFont(device, regularGdi, &regular), S_OK);
  DeleteObject(regularGdi);
  CreateFonts();
  RECT rect{0, 0, 0, 0};
  regular->DrawTextA("クリックしてスタート"_sjis, -1, &rect, DT_NOCLIP, 0xFFFFFFFFu);
  uint64_t regularInk = FindInk(Screen()).total;
  ClearScreen();
  PrintText(0, 0, "クリックしてスタート"_sjis, 0xFFFFFFFFu, 1);
  // At least a fifth more ink is asked for, in whole numbers: a regular total of 1000 needs a bold
  // one above 1200. The screen was cleared in between so that the totals do not add up.
  EXPECT_GT(FindInk(Screen()).total, regularInk * 6 / 5);
  regular->Release();
}

// The D3DX font object itself.
class FontObject : public TextOnDevice {
 protected:
  // The caller owns the handle and has to delete it.
  static HFONT Gothic(int height) {
    return CreateFontA(height, 0, 0, 0, FW_DONTCARE, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "ＭＳ ゴシック"_sjis);
  }
  // The same text drawn by the engine straight from code points.
  static std::vector<uint32_t> EngineDrawing(int height, int x, int y, std::u32string_view text) {
    fontengine::FontDescription description;
    description.faceName = Utf8(u8"ＭＳ ゴシック");
    description.cellHeight = height;
    description.japanese = true;
    fontengine::Face* face = fontengine::OpenFace(description);
    // The same size as the device's screen, so that the result can be compared with Snapshot().
    TestSurface canvas(320, 240);
    fontengine::DrawText(face, canvas.surface, x, y, text, 0xFFFFFFFFu);
    fontengine::CloseFace(face);
    return canvas.pixels;
  }
};

TEST_F(FontObject, KeepsItsOwnCopyOfTheGdiFont) {
  HFONT gdiFont = Gothic(16);
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFont(device, gdiFont, &font), S_OK);
  // The GDI font is deleted before anything is drawn, so the drawing below can't depend on the
  // handle.
  ASSERT_EQ(DeleteObject(gdiFont), TRUE);
  RECT rect{5, 6, 0, 0};
  EXPECT_EQ(font->DrawTextA("表"_sjis, -1, &rect, DT_NOCLIP, 0xFFFFFFFFu), 16);
  EXPECT_FALSE(FindInk(Screen()).Empty());
  EXPECT_EQ(font->Release(), 0u);
}

// "ソ" and "表" end in the byte of the backslash (0x5C): decoded as Shift-JIS
// they are single characters, never a yen or backslash.
TEST_F(FontObject, ShiftJisWithBackslashSecondBytesDecodesRight) {
  const char* const text = "ソ表\\"_sjis;
  // Checks the literal itself first: 83 5C and 95 5C are the two characters, and the last 5C is a
  // real backslash.
  ASSERT_EQ(std::string(text), std::string("\x83\x5C\x95\x5C\x5C"));
  EXPECT_EQ(ShiftJisToCodePoints(text), U"ソ表\\");
  HFONT gdiFont = Gothic(16);
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFont(device, gdiFont, &font), S_OK);
  DeleteObject(gdiFont);
  RECT rect{10, 20, 0, 0};
  font->DrawTextA(text, -1, &rect, DT_NOCLIP, 0xFFFFFFFFu);
  EXPECT_EQ(Snapshot(), EngineDrawing(16, 10, 20, U"ソ表\\"));
  font->Release();
}

TEST_F(FontObject, CountLimitsTheBytesDrawn) {
  HFONT gdiFont = Gothic(16);
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFont(device, gdiFont, &font), S_OK);
  DeleteObject(gdiFont);
  RECT rect{10, 20, 0, 0};
  // The count is in bytes, not characters: 2 of the 4 bytes are exactly the first character.
  font->DrawTextA("ソ表"_sjis, 2, &rect, DT_NOCLIP, 0xFFFFFFFFu);
  EXPECT_EQ(Snapshot(), EngineDrawing(16, 10, 20, U"ソ"));
  ClearScreen();
  // A count of zero, no text and no rectangle each give height 0 and leave the cleared screen
  // untouched.
  EXPECT_EQ(font->DrawTextA("ソ表"_sjis, 0, &rect, DT_NOCLIP, 0xFFFFFFFFu), 0);
  EXPECT_EQ(font->DrawTextA(nullptr, -1, &rect, DT_NOCLIP, 0xFFFFFFFFu), 0);
  EXPECT_EQ(font->DrawTextA("ソ表"_sjis, -1, nullptr, DT_NOCLIP, 0xFFFFFFFFu), 0);
  EXPECT_TRUE(FindInk(Screen()).Empty());
  font->Release();
}

TEST_F(FontObject, LineBreakStartsANewLineAtTheLeftEdge) {
  HFONT gdiFont = Gothic(12);
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFont(device, gdiFont, &font), S_OK);
  DeleteObject(gdiFont);
  RECT rect{30, 40, 0, 0};
  // Two lines of 12 pixels make 24.
  EXPECT_EQ(font->DrawTextA("表\n示"_sjis, -1, &rect, DT_NOCLIP, 0xFFFFFFFFu), 24);
  EXPECT_EQ(Snapshot(), EngineDrawing(12, 30, 40, U"表\n示"));
  font->Release();
}

TEST_F(FontObject, WithoutNoClipTheTextIsCutToTheRectangle) {
  HFONT gdiFont = Gothic(32);
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFont(device, gdiFont, &font), S_OK);
  DeleteObject(gdiFont);
  // 16 pixels wide, less than the text at this height needs. The right edge is exclusive, so the
  // last column with ink is 25.
  RECT rect{10, 10, 26, 60};
  font->DrawTextA("表示"_sjis, -1, &rect, DT_TOP | DT_LEFT, 0xFFFFFFFFu);
  Ink ink = FindInk(Screen());
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.left, 10);
  EXPECT_EQ(ink.right, 25);
  font->Release();
}

TEST_F(FontObject, CreationRefusesBadArgumentsAndCanBeMadeToFail) {
  HFONT gdiFont = Gothic(12);
  // Starts as a non-null dummy that is never dereferenced, so that finding null later proves the
  // failed call wrote it.
  ID3DXFont* font = reinterpret_cast<ID3DXFont*>(&gdiFont);
  EXPECT_EQ(D3DXCreateFont(device, gdiFont, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateFont(nullptr, gdiFont, &font), D3DERR_INVALIDCALL);
  EXPECT_EQ(font, nullptr);
  EXPECT_EQ(D3DXCreateFont(device, GetStockObject(BLACK_BRUSH), &font), D3DERR_INVALIDCALL);
  fault::Fail("D3DXCreateFont", 1);
  EXPECT_TRUE(FAILED(D3DXCreateFont(device, gdiFont, &font)));
  EXPECT_EQ(font, nullptr);
  DeleteObject(gdiFont);
  // The single injected failure was used up above, so this refusal comes from the deleted handle.
  EXPECT_EQ(D3DXCreateFont(device, gdiFont, &font), D3DERR_INVALIDCALL);
  EXPECT_EQ(font, nullptr);
}

}  // namespace
