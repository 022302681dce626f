/*
 * Checks how the music objects are made, how far `InitMusic` gets when one of its steps fails, and
 * that `ReleaseMusic` clears up after each outcome. Most tests use the `AudioTest` fixture, which
 * has initialised COM before they start; the last one does without it on purpose. The injected
 * faults run as one parameterised test.
 */
#include <gtest/gtest.h>

#include "tests/audio/audio_fixture.h"

namespace {

TEST_F(AudioTest, MusicObjectsAreMadeAndReleased) {
  EXPECT_TRUE(InitMusic());
  EXPECT_NE(musicPerformance, nullptr);
  EXPECT_NE(musicLoader, nullptr);
  ReleaseMusic();
  EXPECT_EQ(musicPerformance, nullptr);
  EXPECT_EQ(musicLoader, nullptr);
  ReleaseMusic();  // nothing left to release
}

TEST_F(AudioTest, MusicStartsWithoutDirectSound) {
  ReleaseSound();
  EXPECT_TRUE(InitMusic());
}

struct MusicFaultCase {
  fault::Name fault;
  // Whether the performance is still held after the failed `InitMusic`; if so, freeing it is left
  // to `ReleaseMusic`.
  bool performanceMade;
};

class MusicFaultTest : public AudioTest, public ::testing::WithParamInterface<MusicFaultCase> {};

TEST_P(MusicFaultTest, FailsAndReleaseCleansUp) {
  fault::Fail(GetParam().fault, 1);
  EXPECT_FALSE(InitMusic());
  EXPECT_EQ(musicPerformance != nullptr, GetParam().performanceMade);
  EXPECT_EQ(musicLoader, nullptr);
  ReleaseMusic();
  EXPECT_EQ(musicPerformance, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, MusicFaultTest,
                         ::testing::Values(MusicFaultCase{"CoCreateInstance", false},
                                           MusicFaultCase{"IDirectMusicPerformance::Init", true},
                                           MusicFaultCase{"IDirectMusicPerformance::AddPort", true}),
                         [](const auto& info) {
                           // googletest allows no colons in a test name, so
                           // `IDirectMusicPerformance::AddPort` becomes `AddPort`.
                           std::string name(info.param.fault.text());
                           size_t colons = name.find("::");
                           return colons == std::string::npos ? name : name.substr(colons + 2);
                         });

TEST_F(AudioTest, ComMakesOnlyTheMusicClasses) {
  // Starts as a non-null dummy, so the null check shows that the failed call itself cleared it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(IID_IDirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance2, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

// A plain `TEST`, so no fixture has called `CoInitialize`, and that is the condition being tested.
TEST(ComWithoutInitialisation, CreatesNothing) {
  void* object = nullptr;
  EXPECT_TRUE(
      FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader, &object)));
  EXPECT_EQ(object, nullptr);
  EXPECT_FALSE(InitMusic());
  ReleaseMusic();
}

}  // namespace
