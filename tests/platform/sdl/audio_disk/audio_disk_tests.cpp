#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "audio/sound.h"
#include "tests/scratch_folder.h"

namespace {

// The sound device takes a window handle but never looks into it, and there
// is no display to make a window on.
int stand_in_window;

struct Recording {
  std::vector<int16_t> samples;  // interleaved
  int rate = 0;
  int channels = 0;
};

// Starts the sound system with SDL's disk driver writing to `path`, plays
// `slot` of the game's sounds `plays` times in a row, waits until it has
// finished and shuts the sound system down, which closes the file.
Recording PlayToDisk(const std::string& path, int slot, int plays) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  mainWindow = reinterpret_cast<HWND>(&stand_in_window);
  Recording recording;
  if (!InitSound()) return recording;
  Uint16 format = 0;
  Mix_QuerySpec(&recording.rate, &format, &recording.channels);
  EXPECT_EQ(format, AUDIO_S16SYS) << "the device was opened for 16-bit samples";
  const char* files[] = {"res/gon1.wav", "res/gon2.wav", "res/gon3.wav", "res/gon4.wav"};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(LoadSoundEffect(files[i], i)) << files[i];
  for (int i = 0; i < plays; ++i) PlaySoundEffect(slot);
  // The disk driver mixes in real time; the bound only keeps a fault from
  // hanging the test.
  for (int waited = 0; Mix_Playing(-1) && waited < 5000; waited += 10) SDL_Delay(10);
  SDL_Delay(100);
  ReleaseSound();
  mainWindow = nullptr;

  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  recording.samples.resize(bytes.size() / 2);
  std::copy_n(bytes.data(), recording.samples.size() * 2, reinterpret_cast<char*>(recording.samples.data()));
  return recording;
}

// Length of the sound in seconds from the data chunk of a 16-bit mono WAV.
double WaveSeconds(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  return double(u32(40)) / 2.0 / double(u32(24));
}

struct Loudness {
  double audibleSeconds = 0;  // from the first to the last audible sample
  int peak = 0;
};

Loudness Measure(const Recording& recording) {
  constexpr int kAudible = 64;
  Loudness loudness;
  size_t first = recording.samples.size(), last = 0;
  for (size_t i = 0; i < recording.samples.size(); ++i) {
    int level = std::abs(int(recording.samples[i]));
    loudness.peak = std::max(loudness.peak, level);
    if (level > kAudible) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (first <= last && recording.channels > 0) {
    loudness.audibleSeconds = double(last - first + 1) / recording.channels / recording.rate;
  }
  return loudness;
}

TEST(DiskAudio, SlotThreeIsHeardForAboutTheLengthOfItsSound) {
  ScratchFolder scratch;
  Recording recording = PlayToDisk(scratch.File("once.raw"), 3, 1);
  ASSERT_GT(recording.rate, 0) << "the disk driver did not open";
  Loudness loudness = Measure(recording);
  const double seconds = WaveSeconds("res/gon4.wav");
  EXPECT_GT(loudness.peak, 1000) << "the sound is not silent";
  EXPECT_GE(loudness.audibleSeconds, seconds * 0.5);
  EXPECT_LE(loudness.audibleSeconds, seconds + 0.05);
}

TEST(DiskAudio, PlayingASlotAgainRestartsItInsteadOfAddingASecondSound) {
  ScratchFolder scratch;
  Loudness once = Measure(PlayToDisk(scratch.File("single.raw"), 3, 1));
  Loudness twice = Measure(PlayToDisk(scratch.File("double.raw"), 3, 2));
  ASSERT_GT(once.peak, 1000);
  // Two instances started together would add up to twice the level.
  EXPECT_LE(twice.peak, once.peak + once.peak / 10);
  EXPECT_LE(twice.audibleSeconds, once.audibleSeconds + 0.05);
}

TEST(NoAudioDevice, GameRunsSilentWithoutACrash) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  mainWindow = reinterpret_cast<HWND>(&stand_in_window);
  EXPECT_FALSE(InitSound());
  EXPECT_EQ(directSound, nullptr);
  EXPECT_FALSE(LoadSoundEffect("res/gon4.wav", 3));
  PlaySoundEffect(3);
  ReleaseSound();
  mainWindow = nullptr;
}

}  // namespace
