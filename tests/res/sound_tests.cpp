// The sound effects as the game's WAV reader takes them (RIFF WAVE, a
// 16-byte PCM "fmt " chunk, then "data"), and as a player hears them: short,
// below full scale, starting and ending at silence.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Loads each effect whole into a Wave and checks it at fixed byte offsets: first the 44-byte
// header, then the length, the loudness and the two ends of the samples. SetUp reads the file anew
// for every test, and the accessors do no bounds checks of their own, so they rely on its size
// check. A last test compares three of the files with each other directly.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Wave {
  std::vector<unsigned char> bytes;
  // Builds the value from single bytes, lowest first, as RIFF stores it, so the result does not
  // depend on the host's byte order or alignment.
  uint32_t U32(size_t at) const {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  }
  uint32_t U16(size_t at) const { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; }
  std::string Tag(size_t at) const { return std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4); }
  // Samples follow the 44-byte header, two bytes each: sample 1 is bytes 46 and 47. The cast
  // restores the sign, so 0xFFFF becomes -1.
  int16_t Sample(size_t i) const { return int16_t(U16(44 + 2 * i)); }
};

class SoundFileTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    wave_.bytes = ReadAll(GetParam());
    // A fatal failure here keeps the test body from running, so header reads up to byte 43 stay in
    // range.
    ASSERT_GE(wave_.bytes.size(), 44u) << GetParam() << " is missing or too short";
  }
  Wave wave_;
};

TEST_P(SoundFileTest, IsPcm16BitMonoWithFmtThenData) {
  EXPECT_EQ(wave_.Tag(0), "RIFF");
  // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
  EXPECT_EQ(wave_.U32(4), wave_.bytes.size() - 8) << "RIFF size";
  EXPECT_EQ(wave_.Tag(8), "WAVE");
  EXPECT_EQ(wave_.Tag(12), "fmt ");
  EXPECT_EQ(wave_.U32(16), 16u) << "standard 16-byte fmt chunk";
  EXPECT_EQ(wave_.U16(20), 1u) << "PCM";
  EXPECT_EQ(wave_.U16(22), 1u) << "mono";
  const uint32_t rate = wave_.U32(24);
  EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
  EXPECT_EQ(wave_.U32(28), rate * 2) << "bytes per second";
  EXPECT_EQ(wave_.U16(32), 2u) << "block align";
  EXPECT_EQ(wave_.U16(34), 16u) << "bits per sample";
  EXPECT_EQ(wave_.Tag(36), "data");
  EXPECT_EQ(wave_.U32(40), wave_.bytes.size() - 44) << "the data chunk holds the rest of the file";
  EXPECT_EQ(wave_.U32(40) % 2, 0u) << "whole samples";
}

TEST_P(SoundFileTest, LastsBetween80And300Milliseconds) {
  // Two bytes make one mono sample: at 22050 Hz the limits allow 1764 to 6615 samples.
  const uint32_t samples = wave_.U32(40) / 2;
  const double seconds = double(samples) / double(wave_.U32(24));
  EXPECT_GE(seconds, 0.080);
  EXPECT_LE(seconds, 0.300);
}

TEST_P(SoundFileTest, PeakIsBelowFullScaleAndTheSoundIsNotSilent) {
  const size_t count = wave_.U32(40) / 2;
  int peak = 0;
  // Widened to int before abs, so that -32768 gives 32768.
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(wave_.Sample(i))));
  EXPECT_LT(peak, 29205) << "-1 dBFS";
  EXPECT_GT(peak, 16384) << "-6 dBFS: loud enough to be heard beside the others";
}

TEST_P(SoundFileTest, StartsAndEndsAtSilenceWithoutAClick) {
  const size_t count = wave_.U32(40) / 2;
  // Must be fatal: with a count of 0, count - 1 below would wrap around.
  ASSERT_GT(count, 100u);
  EXPECT_EQ(wave_.Sample(0), 0);
  EXPECT_EQ(wave_.Sample(count - 1), 0);
  // No jump at either end: the first and last few samples stay small.
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_LT(std::abs(int(wave_.Sample(i))), 3000) << "sample " << i;
    EXPECT_LT(std::abs(int(wave_.Sample(count - 1 - i))), 300) << "sample " << count - 1 - i;
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, SoundFileTest,
                         ::testing::Values("res/gon1.wav", "res/gon2.wav", "res/gon3.wav", "res/gon4.wav"),
                         [](const auto& info) { return "Gon" + std::to_string(info.index + 1); });

TEST(SoundSetTest, TheThreeKnocksDiffer) {
  // The game picks one of them at random on every hit.
  const auto one = ReadAll("res/gon1.wav"), two = ReadAll("res/gon2.wav"), three = ReadAll("res/gon3.wav");
  // ReadAll returns empty for a missing file, so two missing knocks also fail here, as equal.
  EXPECT_NE(one, two);
  EXPECT_NE(two, three);
  EXPECT_NE(one, three);
}

}  // namespace
