// The window surface's copies of the 320 x 240 picture against SDL's, at the
// sizes the game shows: the 640 x 480 window (a whole scale of 2) and full
// screen on a 1920 x 1080 display (1440 x 1080: a nearest copy at 4, then a
// smooth scale).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/sdl/picture_rect.h"
#include "platform/sdl/smooth_scale.h"
#include "platform/sdl/whole_scale.h"

namespace {

constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;

// The source picture and the screen it is scaled onto. The picture surface has no pixels of its
// own but uses the vector's, so SDL and our own scalers read the same memory. Copying is ruled out
// because two scenes would free the same surfaces.
struct Scene {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight);
  SDL_Surface* picture = nullptr;
  SDL_Surface* screen = nullptr;
  SDL_Rect target{};

  Scene(int width, int height) {
    // A fixed seed gives the same noise in each run, so the timings compare like with like.
    std::mt19937 random(3);
    for (uint32_t& pixel : pixels) pixel = random();
    picture =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_RGB888);
    screen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    target = SdlPictureRect(width, height);
  }
  ~Scene() {
    SDL_FreeSurface(screen);
    SDL_FreeSurface(picture);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The pitch is in bytes and a pixel takes 4, so a target.x of 240 lies 960 bytes into the row.
  unsigned char* Corner() const {
    return static_cast<unsigned char*>(screen->pixels) + target.y * screen->pitch + target.x * 4;
  }
};

void FullScreenBySdl(benchmark::State& state) {
  Scene scene(1920, 1080);
  // Holds the nearest copy at 4, 1280 x 960, which is then stretched smoothly to the target. It is
  // made once, outside the timed loop.
  SDL_Surface* prescaled = SDL_CreateRGBSurfaceWithFormat(0, kWidth * 4, kHeight * 4, 32, SDL_PIXELFORMAT_RGB888);
  for (auto _ : state) {
    SDL_Rect target = scene.target;
    SDL_BlitScaled(scene.picture, nullptr, prescaled, nullptr);
    SDL_SoftStretchLinear(prescaled, nullptr, scene.screen, &target);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(prescaled);
}
BENCHMARK(FullScreenBySdl)->Unit(benchmark::kMicrosecond);

void FullScreenSmoothScale(benchmark::State& state) {
  Scene scene(1920, 1080);
  // The plan depends only on the sizes, so it is made once and its cost stays out of the timing.
  SmoothScalePlan plan = PlanSmoothScale(kWidth, kHeight, 4, scene.target.w, scene.target.h);
  for (auto _ : state) {
    SmoothScale(plan, scene.pixels.data(), scene.Corner(), scene.screen->pitch);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FullScreenSmoothScale)->Unit(benchmark::kMicrosecond);

void WindowBySdl(benchmark::State& state) {
  Scene scene(640, 480);
  for (auto _ : state) {
    // SDL_BlitScaled writes the clipped rectangle back through its last argument, so each pass
    // hands it a fresh copy.
    SDL_Rect target = scene.target;
    SDL_BlitScaled(scene.picture, nullptr, scene.screen, &target);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WindowBySdl)->Unit(benchmark::kMicrosecond);

void WindowWholeScale(benchmark::State& state) {
  Scene scene(640, 480);
  for (auto _ : state) {
    // The factor 2 has to fit the scene's size: 320 x 240 becomes 640 x 480.
    ScaleWhole(scene.pixels.data(), kWidth, kHeight, 2, scene.Corner(), scene.screen->pitch);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WindowWholeScale)->Unit(benchmark::kMicrosecond);

}  // namespace
