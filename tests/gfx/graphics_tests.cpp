// The graphics device and frame, texture loading and the sprite operations
// on the headless backend.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "gfx/graphics.h"
#include "gfx/sprites.h"
#include "platform/base/surface.h"
#include "platform/d3d/software_device.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_present.h"
#include "platform/headless/picture_writer.h"
#include "platform/raster/sprite_raster.h"
#include "platform/recorder.h"
#include "platform/testing/fault.h"
#include "tests/scratch_folder.h"

namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const std::string kHalMessage =
    Utf8(u8"message \"HALモードでDIRECT3Dデバイスを作成できません\\nREFモードで再試行します\"\n");
const std::string kDeviceMessage = Utf8(u8"message \"DIRECT3Dデバイスの作成に失敗しました\"\n");
const std::string kSpriteMessage = Utf8(u8"message \"スプライトの作成に失敗しました\"\n");

// Writes a BMP of `bitsPerPixel` (8, 24 or 32) from 0xAARRGGBB pixels.
std::string WriteBitmap(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
                        int bitsPerPixel) {
  SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < width; ++x) row[x] = pixels[y * width + x];
  }
  SDL_Surface* saved = argb;
  if (bitsPerPixel == 24) {
    saved = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_RGB24, 0);
  } else if (bitsPerPixel == 8) {
    // A palette of the distinct colours, in order of first use.
    saved = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    std::vector<uint32_t> palette;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t colour = pixels[y * width + x];
        size_t index = 0;
        while (index < palette.size() && palette[index] != colour) ++index;
        if (index == palette.size()) palette.push_back(colour);
        static_cast<uint8_t*>(saved->pixels)[y * saved->pitch + x] = static_cast<uint8_t>(index);
      }
    }
    std::vector<SDL_Color> colours;
    colours.reserve(palette.size());
    for (uint32_t colour : palette) {
      colours.push_back(SDL_Color{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                                  static_cast<Uint8>(colour), 255});
    }
    SDL_SetPaletteColors(saved->format->palette, colours.data(), 0, static_cast<int>(colours.size()));
  }
  EXPECT_EQ(SDL_SaveBMP(saved, path.c_str()), 0) << SDL_GetError();
  if (saved != argb) SDL_FreeSurface(saved);
  SDL_FreeSurface(argb);
  return path;
}

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// A small atlas: red, green and (colour-keyed) black in its first row, white
// elsewhere, with the white pixel at (1, 129) that solid fills stretch.
std::string WriteTestAtlas(const std::string& path) {
  std::vector<uint32_t> pixels(8 * 136, kWhite);
  pixels[0] = kRed;
  pixels[1] = kGreen;
  pixels[2] = kBlack;
  return WriteBitmap(path, 8, 136, pixels, 24);
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWorld();
    fault::ClearAll();
    recorder::SetCapture(&trace);
    displayMode = Window640x480;
    fadeLevel = 0;
  }
  void TearDown() override {
    ReleaseGraphics();
    fault::ClearAll();
    recorder::SetCapture(nullptr);
    headless::ResetWorld();
    displayMode = Window640x480;
    fadeLevel = 0;
  }

  // A running device with the test atlas in slot 0, inside a begun frame.
  void StartFrameWithAtlas() {
    ASSERT_TRUE(CreateGraphics());
    LoadTexture(WriteTestAtlas(TempPath("atlas.bmp")).c_str(), 0);
    ASSERT_NE(textureSlots[0], nullptr);
    ClearFrame();
    ASSERT_TRUE(BeginFrame());
    trace.clear();
  }

  static uint32_t Pixel(int x, int y) {
    Surface screen = DeviceBackBuffer(device);
    return screen.pixels[y * screen.pitch + x];
  }
  // A file of this test's own scratch folder.
  std::string TempPath(const std::string& name) const { return scratch_.File(name); }

  static int CountNotCleared() {
    Surface screen = DeviceBackBuffer(device);
    int count = 0;
    for (int i = 0; i < screen.width * screen.height; ++i) count += screen.pixels[i] != 0;
    return count;
  }

  std::string trace;
  ScratchFolder scratch_;
};

TEST_F(GraphicsTest, CreatesTheDeviceWithTheWindowModeParameters) {
  ASSERT_TRUE(CreateGraphics());
  EXPECT_NE(direct3d, nullptr);
  EXPECT_NE(device, nullptr);
  EXPECT_NE(sprite, nullptr);
  EXPECT_EQ(desktopFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(presentParams.BackBufferWidth, 320u);
  EXPECT_EQ(presentParams.BackBufferHeight, 240u);
  EXPECT_EQ(presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(presentParams.BackBufferCount, 1u);
  EXPECT_EQ(presentParams.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(presentParams.hDeviceWindow, nullptr);
  EXPECT_EQ(presentParams.Windowed, TRUE);
  EXPECT_EQ(presentParams.EnableAutoDepthStencil, TRUE);
  EXPECT_EQ(presentParams.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(presentParams.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
  EXPECT_FALSE(DeviceBackBuffer(device).rgb565);
  EXPECT_EQ(trace, "");
}

TEST_F(GraphicsTest, DeviceCreationAttemptsAndTheirMessages) {
  struct Case {
    const char* name;
    std::vector<fault::Name> failing;
    bool created;
    std::string messages;
  };
  const Case cases[] = {
      {"no hardware vertex processing", {"IDirect3D9::CreateDevice/HAL/HW"}, true, ""},
      {"no hardware device", {"IDirect3D9::CreateDevice/HAL/HW", "IDirect3D9::CreateDevice/HAL/SW"}, true, kHalMessage},
      {"no device at all",
       {"IDirect3D9::CreateDevice/HAL/HW", "IDirect3D9::CreateDevice/HAL/SW", "IDirect3D9::CreateDevice/REF"},
       false,
       kHalMessage + kDeviceMessage},
      {"no sprite", {"D3DXCreateSprite"}, false, kSpriteMessage},
      {"no Direct3D object", {"Direct3DCreate9"}, false, ""},
      {"no desktop mode", {"IDirect3D9::GetAdapterDisplayMode"}, false, ""},
  };
  for (const Case& c : cases) {
    for (fault::Name name : c.failing) fault::Fail(name);
    trace.clear();
    EXPECT_EQ(CreateGraphics(), c.created) << c.name;
    EXPECT_EQ(trace, c.messages) << c.name;
    if (c.created) {
      EXPECT_NE(device, nullptr) << c.name;
    }
    ReleaseGraphics();
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(direct3d, nullptr);
    fault::ClearAll();
  }
}

TEST_F(GraphicsTest, FullScreenUsesFiveSixFiveAndResetsBackToTheDesktopFormat) {
  displayMode = FullScreen320x240;
  ASSERT_TRUE(CreateGraphics());
  EXPECT_EQ(presentParams.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(presentParams.Windowed, FALSE);
  EXPECT_TRUE(DeviceBackBuffer(device).rgb565);
  trace.clear();
  displayMode = Window320x240;
  ResetGraphics();
  EXPECT_EQ(presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(presentParams.Windowed, TRUE);
  EXPECT_FALSE(DeviceBackBuffer(device).rgb565);
  EXPECT_NE(sprite, nullptr);
  // The atlas is loaded again from the working directory after the reset.
  EXPECT_NE(textureSlots[0], nullptr);
  EXPECT_EQ(trace, "reset\n");
}

TEST_F(GraphicsTest, ResetShowsTheAtlasMessageAgainWhenTheAtlasIsMissing) {
  ASSERT_TRUE(CreateGraphics());
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Path());
  LoadAtlas();
  ResetGraphics();
  std::filesystem::current_path(home);
  EXPECT_EQ(trace, "message \"res/image.bmp\"\nreset\nmessage \"res/image.bmp\"\n");
  EXPECT_EQ(textureSlots[0], nullptr);
}

TEST_F(GraphicsTest, LostDeviceFailsPresentationUntilReset) {
  ASSERT_TRUE(CreateGraphics());
  int64_t presented = headless::presentedFrames;
  PresentFrame();
  EXPECT_EQ(headless::presentedFrames, presented + 1);
  EXPECT_FALSE(TestDeviceLost(true));

  headless::deviceLoss = DeviceLoss::Lost;
  PresentFrame();
  EXPECT_EQ(headless::presentedFrames, presented + 1);
  EXPECT_TRUE(TestDeviceLost(true));
  EXPECT_TRUE(TestDeviceLost(false));
  // Drawing goes on while lost.
  ClearFrame();
  EXPECT_TRUE(BeginFrame());
  EndFrame();
  ResetGraphics();  // still lost: the reset fails
  EXPECT_EQ(headless::deviceLoss, DeviceLoss::Lost);

  headless::deviceLoss = DeviceLoss::NotReset;
  EXPECT_TRUE(TestDeviceLost(true));
  EXPECT_FALSE(TestDeviceLost(false));
  PresentFrame();
  EXPECT_EQ(headless::presentedFrames, presented + 1);
  ResetGraphics();
  EXPECT_EQ(headless::deviceLoss, DeviceLoss::None);
  EXPECT_FALSE(TestDeviceLost(true));
  PresentFrame();
  EXPECT_EQ(headless::presentedFrames, presented + 2);
}

TEST_F(GraphicsTest, FailedResetShowsNothingUntilALaterResetSucceeds) {
  ASSERT_TRUE(CreateGraphics());
  fault::Fail("IDirect3DDevice9::Reset", 1);
  ResetGraphics();
  EXPECT_NE(sprite, nullptr);  // created again regardless
  EXPECT_TRUE(TestDeviceLost(true));
  EXPECT_FALSE(TestDeviceLost(false));
  int64_t presented = headless::presentedFrames;
  PresentFrame();
  EXPECT_EQ(headless::presentedFrames, presented);
  ResetGraphics();
  PresentFrame();
  EXPECT_EQ(headless::presentedFrames, presented + 1);
}

TEST_F(GraphicsTest, SceneThatDoesNotBeginGatesTheFrame) {
  ASSERT_TRUE(CreateGraphics());
  fault::Fail("IDirect3DDevice9::BeginScene", 1);
  EXPECT_FALSE(BeginFrame());
  EXPECT_TRUE(BeginFrame());
  EndFrame();
}

// A 300-byte file whose header claims an image far larger than any texture:
// refused from the header, like any unreadable file.
TEST_F(GraphicsTest, BitmapClaimingAHugeSizeIsRefused) {
  struct Case {
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {{30000, 30000}, {4097, 1}, {1, -4097}, {1, INT32_MIN}, {0, 10}};
  ASSERT_TRUE(CreateGraphics());
  for (const Case& c : cases) {
    std::vector<uint8_t> file(300, 0x40);
    auto put32 = [&](size_t at, uint32_t value) {
      for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, 300);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(c.width));
    put32(22, static_cast<uint32_t>(c.height));
    file[26] = 1;
    file[28] = 24;
    put32(30, 0);
    std::string path = TempPath("huge.bmp");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    trace.clear();
    LoadTexture(path.c_str(), 0);
    EXPECT_EQ(textureSlots[0], nullptr) << c.width << " x " << c.height;
    EXPECT_EQ(trace, "message \"" + path + "\"\n");
    std::remove(path.c_str());
  }
}

TEST_F(GraphicsTest, MissingTextureShowsItsFileNameAndLeavesTheSlotEmpty) {
  ASSERT_TRUE(CreateGraphics());
  LoadTexture(WriteTestAtlas(TempPath("atlas.bmp")).c_str(), 0);
  ASSERT_NE(textureSlots[0], nullptr);
  trace.clear();
  LoadTexture("no/such/picture.bmp", 0);
  EXPECT_EQ(textureSlots[0], nullptr);
  EXPECT_EQ(trace, "message \"no/such/picture.bmp\"\n");
  trace.clear();
  fault::Fail("D3DXCreateTextureFromFileExA", 1);
  std::string atlas = WriteTestAtlas(TempPath("atlas.bmp"));
  LoadTexture(atlas.c_str(), 0);
  EXPECT_EQ(textureSlots[0], nullptr);
  EXPECT_EQ(trace, "message \"" + atlas + "\"\n");
}

// A picture that is not a regular file is refused as a missing one is,
// without waiting: reading a FIFO that has no writer would block for good.
TEST_F(GraphicsTest, TextureThatIsNotARegularFileIsRefusedAtOnce) {
  ASSERT_TRUE(CreateGraphics());
  const std::string fifo = TempPath("fifo.bmp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string linkToFifo = TempPath("link.bmp");
  std::filesystem::create_symlink(fifo, linkToFifo);
  const std::string folder = TempPath("folder.bmp");
  std::filesystem::create_directory(folder);
  for (const std::string& path : {fifo, linkToFifo, folder, std::string("/dev/zero")}) {
    trace.clear();
    LoadTexture(path.c_str(), 0);
    EXPECT_EQ(textureSlots[0], nullptr) << path;
    EXPECT_EQ(trace, "message \"" + path + "\"\n");
  }
}

TEST_F(GraphicsTest, BitmapsOfEveryDepthLoadOpaqueWithTheColourKey) {
  ASSERT_TRUE(CreateGraphics());
  // The fourth byte of a 32-bit bitmap is not alpha: 0x80 here still loads opaque.
  const std::vector<uint32_t> pixels = {kRed, kBlack, 0xFF123456u, 0x80ABCDEFu, kWhite, 0xFF010000u};
  for (int bits : {8, 24, 32}) {
    std::string path = WriteBitmap(TempPath("depth" + std::to_string(bits) + ".bmp"), 3, 2, pixels, bits);
    LoadTexture(path.c_str(), 0);
    ASSERT_NE(textureSlots[0], nullptr) << bits;
    ClearFrame();
    ASSERT_TRUE(BeginFrame());
    DrawSprite(0, 0, 1, 1, 0, 0, 0, 0, kWhite, 0, 0, 3, 2);
    EndFrame();
    EXPECT_EQ(Pixel(0, 0), kRed) << bits;
    EXPECT_EQ(Pixel(1, 0), 0u) << bits;  // opaque black became transparent
    EXPECT_EQ(Pixel(2, 0), 0xFF123456u) << bits;
    EXPECT_EQ(Pixel(0, 1), 0xFFABCDEFu) << bits;
    EXPECT_EQ(Pixel(1, 1), kWhite) << bits;
    EXPECT_EQ(Pixel(2, 1), 0xFF010000u) << bits;  // nearly black stays
  }
}

// The colour key makes a black texel transparent black, 0x00000000: under
// bilinear filtering its colour counts, straight, with its weight. Two texels,
// white and keyed black, stretched four times over the cleared (transparent
// black) screen: pixel x samples the texel point (x + 0.5) / 4 - 0.5, whose
// white weight w gives the colour and alpha w, and blending over the clear
// leaves w * w / 255 in every channel; where w is 0 nothing is drawn.
TEST_F(GraphicsTest, ColourKeyedTexelsFilterAsTransparentBlack) {
  ASSERT_TRUE(CreateGraphics());
  LoadTexture(WriteBitmap(TempPath("keyed.bmp"), 2, 1, {kWhite, kBlack}, 24).c_str(), 0);
  ASSERT_NE(textureSlots[0], nullptr);
  ClearFrame();
  ASSERT_TRUE(BeginFrame());
  DrawSprite(0, 0, 4, 1, 0, 0, 0, 0, kWhite, 0, 0, 2, 1);
  EndFrame();
  // Weights of white: 256ths of 255, rounded (x = 2: 224/256 of 255 is 223).
  const uint32_t expected[8] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xC3C3C3C3u, 0x63636363u, 0x24242424u, 0x04040404u, 0u, 0u};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), expected[x]) << "x " << x;
  EXPECT_EQ(CountNotCleared(), 6);
}

// Full screen stores every pixel as 5-6-5 keeps it: each channel rounded to
// the nearest of 32 (red, blue) or 64 (green) levels, then widened by
// repeating its top bits; the windows keep all 8 bits. Solid fills of
// colours whose levels rounding and cutting off would tell apart.
TEST_F(GraphicsTest, FullScreenPixelsAreRoundedToFiveSixFive) {
  struct Case {
    DisplayMode mode;
    uint32_t fill;
    uint32_t over;  // 0: the fill alone
    uint32_t stored;
  };
  const Case cases[] = {
      // 0x10: red 623/255 gives level 2 (0x10), green 1135/255 level 4 (0x10).
      {FullScreen320x240, 0xFF101010u, 0, 0xFF101010u},
      // 0x80: red level 16 (0x84), green level 32 (0x82).
      {FullScreen320x240, 0xFF808080u, 0, 0xFF848284u},
      // The sky: red 100 to level 12 (0x63), green 150 to level 37 (0x96).
      {FullScreen320x240, 0xFF6496FFu, 0, 0xFF6396FFu},
      {FullScreen320x240, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
      // The title's veil over the stored sky: blended to (160, 191, 255), alpha
      // 194, then stored as 5-6-5: red level 19 (0x9C), green level 47 (0xBE).
      {FullScreen320x240, 0xFF6496FFu, 0x64FFFFFFu, 0xC29CBEFFu},
      // The windows: the veil over the sky as it was drawn, (161, 191, 255).
      {Window320x240, 0xFF808080u, 0, 0xFF808080u},
      {Window640x480, 0xFF6496FFu, 0x64FFFFFFu, 0xC2A1BFFFu},
  };
  for (const Case& c : cases) {
    displayMode = c.mode;
    StartFrameWithAtlas();
    DrawSolidRect(0, 0, 320, 240, c.fill);
    if (c.over) DrawSolidRect(0, 0, 320, 240, c.over);
    EXPECT_EQ(Pixel(0, 0), c.stored) << std::hex << c.fill << " over " << c.over << " in mode " << c.mode;
    EXPECT_EQ(Pixel(319, 239), c.stored) << std::hex << c.fill << " over " << c.over << " in mode " << c.mode;
    ReleaseGraphics();
  }
}

TEST_F(GraphicsTest, SpritePositionsAreTruncatedTowardZero) {
  StartFrameWithAtlas();
  for (float x : {-0.7f, 0.7f}) {
    ClearFrame();
    DrawSprite(x, 10.9f, 1, 1, 0, 0, 0, 0, kWhite, 0, 0, 2, 1);
    EXPECT_EQ(Pixel(0, 10), kRed) << x;
    EXPECT_EQ(Pixel(1, 10), kGreen) << x;
    EXPECT_EQ(CountNotCleared(), 2) << x;
  }
  EXPECT_EQ(trace,
            "sprite -0.699999988 10.8999996 1 1 0 0 0 0 ffffffff 0 0 2 1\n"
            "sprite 0.699999988 10.8999996 1 1 0 0 0 0 ffffffff 0 0 2 1\n");
}

TEST_F(GraphicsTest, PositionsBeyondTheIntegerRangeDrawNothingVisible) {
  StartFrameWithAtlas();
  DrawSprite(3e9f, NAN, 1, 1, 0, 0, 0, 0, kWhite, 0, 0, 2, 1);
  EXPECT_EQ(CountNotCleared(), 0);
}

TEST_F(GraphicsTest, DrawsWithoutAtlasOrSpriteDrawNothingButAreRecorded) {
  StartFrameWithAtlas();
  IDirect3DTexture9* atlas = textureSlots[0];
  textureSlots[0] = nullptr;
  DrawSprite(5, 5, 1, 1, 0, 0, 0, 0, kWhite, 0, 0, 2, 1);
  textureSlots[0] = atlas;
  ID3DXSprite* held = sprite;
  sprite = nullptr;
  DrawSolidRect(0, 0, 10, 10, kWhite);
  sprite = held;
  DrawSprite(5, 5, 1, 1, 0, 0, 0, 3, kWhite, 0, 0, 2, 1);  // no such slot
  EXPECT_EQ(CountNotCleared(), 0);
  EXPECT_EQ(trace,
            "sprite 5 5 1 1 0 0 0 0 ffffffff 0 0 2 1\n"
            "sprite 0 0 10 10 0 0 0 0 ffffffff 1 129 1 1\n"
            "sprite 5 5 1 1 0 0 0 3 ffffffff 0 0 2 1\n");
}

TEST_F(GraphicsTest, SolidRectanglesFillExactlyTheirPixels) {
  StartFrameWithAtlas();
  DrawSolidRect(10, 20, 3, 2, 0xFF336699u);
  EXPECT_EQ(CountNotCleared(), 6);
  EXPECT_EQ(Pixel(10, 20), 0xFF336699u);
  EXPECT_EQ(Pixel(12, 21), 0xFF336699u);
  DrawSolidRect(50, 50, 0, 10, kWhite);
  DrawSolidRect(50, 50, 10, 0, kWhite);
  EXPECT_EQ(CountNotCleared(), 6);
  // A veil over the whole screen.
  DrawSolidRect(0, 0, 320, 240, 0x64FFFFFFu);
  EXPECT_EQ(Pixel(100, 100) & 0x00FFFFFFu, 0x646464u);
}

// The device clears when the back buffer is next used; a first draw that
// replaces every pixel takes the clear's place. Either way every pixel must
// be what the clear and then the draw make, on both back-buffer formats.
TEST_F(GraphicsTest, AClearIsSeenUnderEveryDrawThatLeavesItAPixel) {
  struct Case {
    const char* name;
    int x, y, width, height;
    uint32_t colour;
  };
  const Case cases[] = {
      {"opaque fill of the whole buffer", 0, 0, 320, 240, 0xFF336699u},
      {"opaque fill beyond every edge", -4, -3, 330, 250, 0xFF336699u},
      {"translucent fill of the whole buffer", 0, 0, 320, 240, 0x80336699u},
      {"opaque fill one column short", 0, 0, 319, 240, 0xFF336699u},
      {"opaque fill one row low", 0, 1, 320, 240, 0xFF336699u},
      {"a small opaque fill", 10, 20, 3, 2, 0xFF336699u},
  };
  constexpr uint32_t kClear = 0xFF204080u;
  for (DisplayMode mode : {Window640x480, FullScreen320x240}) {
    displayMode = mode;
    StartFrameWithAtlas();
    bool rgb565 = DeviceBackBuffer(device).rgb565;
    auto stored = [rgb565](uint32_t pixel) { return rgb565 ? raster::Quantise565(pixel) : pixel; };
    for (const Case& c : cases) {
      // What a clear left undone would show.
      Surface screen = DeviceBackBuffer(device);
      std::fill_n(screen.pixels, screen.width * screen.height, 0x12345678u);
      device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
      DrawSolidRect(c.x, c.y, c.width, c.height, c.colour);
      int wrong = 0;
      for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
          bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
          uint32_t expected = inside ? stored(raster::BlendPixel(stored(kClear), c.colour)) : stored(kClear);
          wrong += Pixel(x, y) != expected;
        }
      }
      EXPECT_EQ(wrong, 0) << c.name << " in mode " << mode;
    }
    // A present with nothing drawn shows the clear.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    EndFrame();
    PresentFrame();
    EXPECT_EQ(Pixel(319, 239), stored(kClear)) << "mode " << mode;
    ReleaseGraphics();
  }
}

TEST_F(GraphicsTest, FadeInOfStepFiveTakesFiftyTwoFrames) {
  StartFrameWithAtlas();
  std::vector<uint32_t> alphas;
  int calls = 0;
  bool done = false;
  while (!done && calls < 100) {
    trace.clear();
    done = FadeStep(0xFF804000u, 5, true);
    ++calls;
    unsigned colour = 0;
    ASSERT_EQ(std::sscanf(trace.c_str(), "sprite 0 0 320 240 0 0 0 0 %x 1 129 1 1", &colour), 1) << trace;
    EXPECT_EQ(colour & 0x00FFFFFFu, 0xFF8040u);
    alphas.push_back(colour >> 24);
  }
  EXPECT_EQ(calls, 52);
  EXPECT_EQ(alphas.front(), 255u);
  EXPECT_EQ(alphas[1], 250u);
  EXPECT_EQ(alphas.back(), 0u);
  EXPECT_EQ(fadeLevel, 0);
}

TEST_F(GraphicsTest, StepPastTheEndCompletesAtOnce) {
  StartFrameWithAtlas();
  EXPECT_TRUE(FadeStep(0xFFFFFF00u, 300, true));
  EXPECT_EQ(trace, "sprite 0 0 320 240 0 0 0 0 ffffffff 1 129 1 1\n");
  trace.clear();
  EXPECT_TRUE(FadeStep(0xFFFFFF00u, 300, false));
  EXPECT_EQ(trace, "sprite 0 0 320 240 0 0 0 0 00ffffff 1 129 1 1\n");
  EXPECT_EQ(fadeLevel, 0);
}

TEST_F(GraphicsTest, AnAbandonedFadeLeavesItsLevelToTheNext) {
  StartFrameWithAtlas();
  EXPECT_FALSE(FadeStep(0, 5, true));
  EXPECT_FALSE(FadeStep(0, 5, true));
  trace.clear();
  EXPECT_FALSE(FadeStep(0, 20, false));
  EXPECT_EQ(trace, "sprite 0 0 320 240 0 0 0 0 0a000000 1 129 1 1\n");
}

TEST_F(GraphicsTest, PresentWritesTheFrameAsPng) {
  StartFrameWithAtlas();
  std::string directory = TempPath("frames");
  std::filesystem::create_directories(directory);
  headless::pngDirectory = directory;
  headless::currentFrame = 7;
  DrawSolidRect(1, 2, 1, 1, 0xFF336699u);
  EndFrame();
  PresentFrame();
  // The picture is encoded in the background; it is complete after this.
  headless::FinishPictures();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (directory + "/frame-000007.png").c_str()));
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 240u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  size_t at = (2 * 320 + 1) * 3;
  EXPECT_EQ(rgb[at], 0x33);
  EXPECT_EQ(rgb[at + 1], 0x66);
  EXPECT_EQ(rgb[at + 2], 0x99);
  EXPECT_EQ(rgb[0], 0);
}

}  // namespace
