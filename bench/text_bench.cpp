// The game round's text per frame: the heads-up line (font 1) and the three
// tutorial lines (font 0), each with its translucent shadow, through
// PrintText onto the device's back buffer; and the font engine alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "gfx/text.h"
#include "platform/shift_jis.h"
#include "platform/shift_jis_literal.h"
#include "platform/text/font_engine.h"

namespace {

const char* const kHeadsUp = "最大飛距離 0m 残りレンガ 10個"_sjis;
const char* const kTutorial[] = {"マウスの左ボタンを押していると、チカラを貯めるよ！"_sjis,
                                 "左ボタンを離すと、レンガを投げるよ！"_sjis, "矢印が赤い時ほどたくさん飛ぶよ！"_sjis};

void RoundText() {
  PrintText(10, 10, kHeadsUp, 0x64000000u, 1);
  PrintText(8, 8, kHeadsUp, 0xFFFFFFFFu, 1);
  for (int line = 0; line < 3; ++line) {
    PrintText(9, 29 + 16 * line, kTutorial[line], 0x64000000u, 0);
    PrintText(8, 28 + 16 * line, kTutorial[line], 0xFFFFFFFFu, 0);
  }
}

void BM_RoundTextPerFrame(benchmark::State& state) {
  IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = 320;
  params.BackBufferHeight = 240;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = TRUE;
  if (!direct3d || direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device) != D3D_OK) {
    state.SkipWithError("no device");
    return;
  }
  CreateFonts();
  if (!fonts[0] || !fonts[1]) state.SkipWithError("no Japanese font installed");
  RoundText();
  for (auto _ : state) RoundText();
  ReleaseFonts();
  device->Release();
  device = nullptr;
  direct3d->Release();
}
BENCHMARK(BM_RoundTextPerFrame);

// The heads-up line through the engine alone, already decoded, on a surface
// of its own: the glyph cache and the blending without the Shift-JIS step.
void BM_EngineHeadsUpLine(benchmark::State& state) {
  fontengine::FontDescription description;
  description.faceName = ShiftJisToUtf8("ＭＳ ゴシック"_sjis);
  description.cellHeight = 16;
  description.weight = 700;
  description.japanese = true;
  fontengine::Face* face = fontengine::OpenFace(description);
  if (!face) {
    state.SkipWithError("no Japanese font installed");
    return;
  }
  std::vector<uint32_t> pixels(320 * 240, 0xFF000000u);
  Surface surface{pixels.data(), 320, 240, 320, false};
  std::u32string text = ShiftJisToCodePoints(kHeadsUp);
  for (auto _ : state) {
    fontengine::DrawText(face, surface, 8, 8, text, 0xFFFFFFFFu);
    benchmark::DoNotOptimize(pixels.data());
  }
  fontengine::CloseFace(face);
}
BENCHMARK(BM_EngineHeadsUpLine);

}  // namespace
