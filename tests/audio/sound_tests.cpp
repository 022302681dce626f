/*
 * Checks loading WAV files into the sound slots, playing them and releasing them, on the headless
 * sound system. Tests write their own files through the fixture, load them with `LoadSoundEffect`,
 * then look at the slot pointer, the buffer's bytes, the trace or `headless::playedSounds`.
 * Refused files, injected faults and a folder of corpus files run as parameterised tests. The two
 * tests without the fixture bring up sound themselves because `InitSound` has to fail in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/audio/audio_fixture.h"

namespace {

// Copies the slot pointers, so that two states of the table can be compared with `==`: equal means
// the very same buffers in the same slots.
std::array<IDirectSoundBuffer*, kSoundSlotCount> SlotTable() {
  std::array<IDirectSoundBuffer*, kSoundSlotCount> table;
  for (int slot = 0; slot < kSoundSlotCount; ++slot) table[slot] = SoundSlots[slot];
  return table;
}

TEST_F(AudioTest, GameSoundsLoadIntoSlotsZeroToThree) {
  const char* files[] = {"res/gon1.wav", "res/gon2.wav", "res/gon3.wav", "res/gon4.wav"};
  for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(LoadSoundEffect(files[slot], slot)) << files[slot];
  for (int slot = 0; slot < kSoundSlotCount; ++slot) EXPECT_EQ(SoundSlots[slot] != nullptr, slot < 4) << slot;
}

TEST_F(AudioTest, SamplesAreCopiedUnchanged) {
  const std::string samples = Samples(1000);
  ASSERT_TRUE(LoadSoundEffect(WaveFile("copy.wav", samples).c_str(), 5));
  EXPECT_EQ(BufferContents(5, 1000), samples);
}

TEST_F(AudioTest, PlayingTheSameSlotTwiceRestartsItsOneBuffer) {
  for (int slot = 0; slot < 4; ++slot) {
    ASSERT_TRUE(LoadSoundEffect(WaveFile("slot" + std::to_string(slot) + ".wav", Samples(400)).c_str(), slot));
  }
  std::string trace;
  recorder::SetCapture(&trace);
  PlaySoundEffect(3);
  PlaySoundEffect(3);
  PlaySoundEffect(1);
  // The trace lists what the game asked for, while `playedSounds` lists the starts of buffers.
  // Here they agree; for an empty slot only the trace gets an entry.
  EXPECT_EQ(trace, "sound 3\nsound 3\nsound 1\n");
  EXPECT_EQ(headless::playedSounds, (std::vector<int>{3, 3, 1}));
}

// On the scripted clock: 1470 bytes at 44100 bytes a second are heard for two frames.
TEST_F(AudioTest, ABufferStillPlayingGoesOnUnlessItsPositionIsSet) {
  ASSERT_TRUE(LoadSoundEffect(WaveFile("two_frames.wav", Samples(1470)).c_str(), 2));
  IDirectSoundBuffer* buffer = SoundSlots[2];
  struct Step {
    const char* what;
    int32_t frame;
    // True calls `SetCurrentPosition(0)` and leaves `flags` unused; false calls `Play` with them.
    bool rewind;
    DWORD flags;
    size_t starts;  // of the sound so far
  };
  // The start in frame 10 is heard in 10 and 11. The rewind in 11 begins it afresh, to be heard in
  // 11 and 12, so `Play` in 12 adds no start and `Play` in 13 does. By frame 20 the buffer has
  // stopped, so a rewind alone starts nothing. The looping start is still going in frame 1000.
  const Step steps[] = {
      {"a stopped buffer starts", 10, false, 0, 1},
      {"a playing one goes on", 10, false, 0, 1},
      {"setting its position starts it there", 11, true, 0, 2},
      {"then a start goes on, in its second frame", 12, false, 0, 2},
      {"once it has run out it starts again", 13, false, 0, 3},
      {"a rewound stopped buffer waits for its start", 20, true, 0, 3},
      {"and starts", 20, false, DSBPLAY_LOOPING, 4},
      {"a looping sound never runs out", 1000, false, 0, 4},
  };
  for (const Step& step : steps) {
    headless::currentFrame = step.frame;
    if (step.rewind) {
      EXPECT_EQ(buffer->SetCurrentPosition(0), DS_OK) << step.what;
    } else {
      EXPECT_EQ(buffer->Play(0, 0, step.flags), DS_OK) << step.what;
    }
    EXPECT_EQ(headless::playedSounds.size(), step.starts) << step.what;
  }
  headless::currentFrame = -1;
}

// Slot 7 is within the table but empty; 16 and -1 lie just outside its range of 0 to 15. The trace
// line is written for all three, so a trace does not depend on which sounds were loaded.
TEST_F(AudioTest, EmptyAndOutOfRangeSlotsPlayNothingButAreTraced) {
  std::string trace;
  recorder::SetCapture(&trace);
  PlaySoundEffect(7);
  PlaySoundEffect(16);
  PlaySoundEffect(-1);
  EXPECT_EQ(trace, "sound 7\nsound 16\nsound -1\n");
  EXPECT_TRUE(headless::playedSounds.empty());
}

TEST_F(AudioTest, SixteenByteFmtChunkFollowedByDataLoads) {
  // The 18-byte format read takes two bytes of the "data" header as cbSize.
  const std::string file = Riff("WAVE", Fmt() + Chunk("data", Samples(64)));
  // The RIFF header takes 12 bytes, so the format chunk starts at offset 12. This makes sure the
  // file really has the 16-byte form, without which the test would show nothing.
  ASSERT_EQ(file.substr(12, 8), "fmt " + U32(16));
  EXPECT_TRUE(LoadSoundEffect(WriteFile("fmt16.wav", file).c_str(), 0));
  EXPECT_NE(SoundSlots[0], nullptr);
}

struct RefusedCase {
  // Serves both as the file's name and as the test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  std::string bytes;
};

class RefusedFileTest : public AudioTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFileTest, LeavesTheSlotEmpty) {
  EXPECT_FALSE(LoadSoundEffect(WriteFile(GetParam().name, GetParam().bytes).c_str(), 2));
  EXPECT_EQ(SoundSlots[2], nullptr);
}

// Each file departs from a loadable one in one respect: the format tag, the chunk order, a missing
// data chunk, the form name or the sample format. The 24-bit stereo data is 66 bytes, eleven whole
// frames of six, so its length is not what gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(RefusedCase{"Adpcm", Riff("WAVE", Fmt(2, 1, 22050, 4) + Chunk("data", Samples(64)))},
                      RefusedCase{"DataBeforeFmt", Riff("WAVE", Chunk("data", Samples(64)) + Fmt())},
                      RefusedCase{"NoData", Riff("WAVE", Fmt() + Chunk("junk", Samples(8)))},
                      RefusedCase{"NotWave", Riff("WAVX", Fmt() + Chunk("data", Samples(64)))},
                      RefusedCase{"Stereo24Bit", Riff("WAVE", Fmt(1, 2, 44100, 24) + Chunk("data", Samples(66)))}),
    [](const auto& info) { return info.param.name; });

// A "data" chunk whose size no sound buffer can take is refused before any
// memory is asked for: a gigabyte claimed by a valid header costs nothing.
// The file holds only the headers; an injected allocation failure shows
// whether the loader went as far as asking for the samples' memory.
TEST_F(AudioTest, SizesNoBufferCanTakeAreRefusedBeforeTheSamplesAreRead) {
  struct Case {
    DWORD dataSize;
    // Whether the loader is expected to get as far as `GlobalAlloc`. The load fails in every case,
    // so only this tells an early refusal from a late one.
    bool askedForMemory;
  };
  const Case cases[] = {
      {0x40000000, false},                                 // a gigabyte
      {DSBSIZE_MAX + 1, false},                            // just beyond the largest buffer
      {0xFFFFFFFF, false},      {DSBSIZE_MIN - 1, false},  // below the smallest buffer
      {DSBSIZE_MAX, true},                                 // the largest buffer: read, and found short
      {DSBSIZE_MIN, true},
  };
  for (const Case& c : cases) {
    // The 36 bytes are the form (4), the format chunk (24) and the data chunk's header (8). The
    // sum is made in 64 bits and then capped, since 0xFFFFFFFF + 36 would wrap round to 35 in 32
    // bits.
    const uint32_t riffSize = static_cast<uint32_t>(std::min<uint64_t>(36 + uint64_t{c.dataSize}, 0xFFFFFFFF));
    // Put together by hand because `Chunk` would write the payload's true size, not the claimed
    // one.
    const std::string headers = "RIFF" + U32(riffSize) + "WAVE" + Fmt() + "data" + U32(c.dataSize);
    fault::Fail("GlobalAlloc", 1);
    EXPECT_FALSE(LoadSoundEffect(WriteFile("claims.wav", headers).c_str(), 3)) << c.dataSize;
    EXPECT_EQ(SoundSlots[3], nullptr);
    // One failure was armed. If the loader asked for memory it has used that up, and `ShouldFail`
    // now answers false. The question must come before `ClearAll`, which would remove the
    // evidence.
    EXPECT_EQ(!fault::ShouldFail("GlobalAlloc"), c.askedForMemory) << c.dataSize;
    fault::ClearAll();
  }
}

TEST_F(AudioTest, MissingFileLeavesTheSlotEmpty) {
  EXPECT_FALSE(LoadSoundEffect("res/no-such-sound.wav", 4));
  EXPECT_FALSE(LoadSoundEffect(scratch_.Path().c_str(), 4)) << "a directory";
  EXPECT_EQ(SoundSlots[4], nullptr);
}

TEST_F(AudioTest, SlotOutsideTheTableChangesNothing) {
  ASSERT_TRUE(LoadSoundEffect(WaveFile("keep.wav", Samples(100)).c_str(), 15));
  // Slot 15, the last valid one, is filled first, so the comparison also shows that a load into 16
  // leaves its neighbour alone.
  const auto before = SlotTable();
  const std::string path = WaveFile("outside.wav", Samples(100));
  EXPECT_FALSE(LoadSoundEffect(path.c_str(), 16));
  EXPECT_FALSE(LoadSoundEffect(path.c_str(), -1));
  EXPECT_EQ(SlotTable(), before);
}

// The earlier sound is not kept as a fallback: a load that fails on the missing file still leaves
// the slot null.
TEST_F(AudioTest, FailedReloadEmptiesTheSlot) {
  ASSERT_TRUE(LoadSoundEffect(WaveFile("first.wav", Samples(100)).c_str(), 2));
  EXPECT_FALSE(LoadSoundEffect("res/no-such-sound.wav", 2));
  EXPECT_EQ(SoundSlots[2], nullptr);
}

TEST_F(AudioTest, ReloadReplacesTheSound) {
  ASSERT_TRUE(LoadSoundEffect(WaveFile("old.wav", Samples(100)).c_str(), 2));
  // Longer than the first sound and of one constant byte, so neither the old buffer's size nor its
  // contents could pass.
  const std::string newer(300, '\x40');
  ASSERT_TRUE(LoadSoundEffect(WaveFile("new.wav", newer).c_str(), 2));
  EXPECT_EQ(BufferContents(2, 300), newer);
}

TEST_F(AudioTest, LostBufferIsRestoredOnce) {
  const std::string samples = Samples(500);
  const std::string path = WaveFile("lost.wav", samples);
  // Only the first lock reports a lost buffer. The loader restores it and locks again, and the
  // samples must then be complete.
  fault::Fail("IDirectSoundBuffer::Lock/lost", 1);
  EXPECT_TRUE(LoadSoundEffect(path.c_str(), 1));
  EXPECT_EQ(BufferContents(1, 500), samples);
}

TEST_F(AudioTest, BufferLostAgainAfterRestoreFailsButStaysInItsSlot) {
  // Two losses use up the single restore the loader makes. The buffer is in its slot before it is
  // filled, so it stays there although the load reports failure.
  fault::Fail("IDirectSoundBuffer::Lock/lost", 2);
  EXPECT_FALSE(LoadSoundEffect(WaveFile("lost2.wav", Samples(500)).c_str(), 1));
  EXPECT_NE(SoundSlots[1], nullptr);
}

struct LoadFaultCase {
  fault::Name fault;
  bool bufferStays;  // the fill failed after the buffer was made
};

class LoadFaultTest : public AudioTest, public ::testing::WithParamInterface<LoadFaultCase> {};

TEST_P(LoadFaultTest, FailsTheLoad) {
  fault::Fail(GetParam().fault, 1);
  EXPECT_FALSE(LoadSoundEffect(WaveFile("fault.wav", Samples(256)).c_str(), 6));
  EXPECT_EQ(SoundSlots[6] != nullptr, GetParam().bufferStays);
  // Clears the fault before the second load, which must succeed whether the first left slot 6
  // empty or still holding an unfilled buffer.
  fault::ClearAll();
  EXPECT_TRUE(LoadSoundEffect(WaveFile("fault.wav", Samples(256)).c_str(), 6)) << "works without the fault";
}

INSTANTIATE_TEST_SUITE_P(Faults, LoadFaultTest,
                         ::testing::Values(LoadFaultCase{"mmioOpenA", false}, LoadFaultCase{"GlobalAlloc", false},
                                           LoadFaultCase{"IDirectSound::CreateSoundBuffer", false},
                                           LoadFaultCase{"IDirectSoundBuffer::Lock", true},
                                           LoadFaultCase{"IDirectSoundBuffer::Unlock", true}),
                         [](const auto& info) {
                           std::string name(info.param.fault.text());
                           size_t colons = name.find("::");
                           return colons == std::string::npos ? name : name.substr(colons + 2);
                         });

TEST_F(AudioTest, ReleaseSoundEmptiesEverythingAndMayRunTwice) {
  ASSERT_TRUE(LoadSoundEffect(WaveFile("release.wav", Samples(100)).c_str(), 0));
  ReleaseSound();
  ReleaseSound();
  EXPECT_EQ(directSound, nullptr);
  for (IDirectSoundBuffer* buffer : SoundSlots) EXPECT_EQ(buffer, nullptr);
}

// Without a sound device the game must go on: loads fail, plays do nothing, yet the trace still
// gets its line, so it reads the same as on a machine with sound.
TEST(NoSoundDevice, GameRunsSilent) {
  headless::ResetWorld();
  fault::Fail("DirectSoundCreate");
  EXPECT_FALSE(InitSound());
  EXPECT_EQ(directSound, nullptr);
  EXPECT_FALSE(LoadSoundEffect("res/gon1.wav", 0));
  EXPECT_EQ(SoundSlots[0], nullptr);
  std::string trace;
  recorder::SetCapture(&trace);
  PlaySoundEffect(0);
  recorder::SetCapture(nullptr);
  EXPECT_EQ(trace, "sound 0\n");
  EXPECT_TRUE(headless::playedSounds.empty());
  ReleaseSound();
  fault::ClearAll();
}

// `InitSound` returns false but leaves `directSound` set, so a caller has to run `ReleaseSound`
// even after a failure.
TEST(SoundCooperativeLevel, FailureKeepsTheDirectSoundObject) {
  fault::Fail("IDirectSound::SetCooperativeLevel", 1);
  EXPECT_FALSE(InitSound());
  EXPECT_NE(directSound, nullptr);
  ReleaseSound();
  fault::ClearAll();
}

// Every file of the corpus is loaded or refused as its name says, and never
// touches memory it does not own (the sanitizer build checks that).
class CorpusTest : public AudioTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusTest, LoadsOrRefusesAsNamed) {
  const std::string name = std::filesystem::path(GetParam()).filename().string();
  // A search from the back limited to position 0 can match only at the start, so this asks whether
  // the name begins with `load-`.
  const bool loads = name.rfind("load-", 0) == 0;
  EXPECT_EQ(LoadSoundEffect(GetParam().c_str(), 9), loads) << name;
  EXPECT_EQ(SoundSlots[9] != nullptr, loads) << name;
  // Also played after a refusal, so that the empty slot is exercised as well as the filled one.
  PlaySoundEffect(9);
}

// The folder is found beside this source file through `__FILE__`, so the sources must still be
// where the build saw them; if the folder is missing, the iterator throws. Directory order is
// unspecified, so the list is sorted to keep the order of the tests stable.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(__FILE__).parent_path() / "corpus")) {
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Names each test after its file without the extension, other characters turned into underscores.
// googletest wants the names unique, so two files must not differ only in such characters:
// `load-a` and `load_a` would clash.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(CorpusFiles()), [](const auto& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name) {
    // The cast matters because `isalnum` is undefined for negative values, which a plain `char`
    // beyond ASCII can have.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

}  // namespace
