// The RIFF reader under the multimedia file calls: chunk search inside the
// parent, padding, and reads bounded by the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/mmio.h"
#include "tests/audio/audio_fixture.h"
#include "tests/scratch_folder.h"

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

// A chunk search goes in this order: Open, DescendRiff, then Find with the riff just filled as the
// parent, whose offset and size bound it.
class MmioTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (file_) mmioClose(file_, 0);
  }
  void Open(const std::string& name, const std::string& bytes) {
    std::string path = scratch_.File(name);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before mmioOpenA opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    file_ = mmioOpenA(path.c_str(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(file_, nullptr);
  }
  MMRESULT DescendRiff(MMCKINFO& riff) {
    riff = MMCKINFO{};
    riff.fccType = kWave;
    return mmioDescend(file_, &riff, nullptr, MMIO_FINDRIFF);
  }
  MMRESULT Find(MMCKINFO& chunk, FOURCC id, const MMCKINFO& parent) {
    // Cleared so that no size or offset of an earlier search stays in it.
    chunk = MMCKINFO{};
    chunk.ckid = id;
    return mmioDescend(file_, &chunk, &parent, MMIO_FINDCHUNK);
  }
  ScratchFolder scratch_;
  HMMIO file_ = nullptr;
};

TEST_F(MmioTest, DescendsIntoTheFormAndItsChunks) {
  Open("plain.wav", Riff("WAVE", Fmt() + Chunk("data", "abcd")));
  MMCKINFO riff, chunk;
  ASSERT_EQ(DescendRiff(riff), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  // The size counts the form type (4), the fmt chunk (8 + 16) and the data chunk (8 + 4), but not
  // RIFF's own 8-byte header.
  EXPECT_EQ(riff.cksize, 4u + 24 + 12);
  EXPECT_EQ(riff.dwDataOffset, 8u);
  ASSERT_EQ(Find(chunk, kData, riff), MMSYSERR_NOERROR);
  EXPECT_EQ(chunk.cksize, 4u);
  EXPECT_EQ(chunk.dwDataOffset, 44u);
  char bytes[8] = {};
  EXPECT_EQ(mmioRead(file_, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "abcd");
}

TEST_F(MmioTest, OddChunksArePaddedToAnEvenSize) {
  Open("odd.wav", Riff("WAVE", Chunk("junk", "xyz") + Fmt() + Chunk("data", "q")));
  MMCKINFO riff, chunk;
  ASSERT_EQ(DescendRiff(riff), MMSYSERR_NOERROR);
  ASSERT_EQ(Find(chunk, kFmt, riff), MMSYSERR_NOERROR);
  // RIFF header and form type, junk's header, its 3 bytes and one of padding, fmt's header: 32.
  // Without the padding the search would look for fmt's header one byte early, at 23 instead of
  // 24.
  EXPECT_EQ(chunk.dwDataOffset, 12u + 8 + 4 + 8);
  ASSERT_EQ(mmioAscend(file_, &chunk, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(Find(chunk, kData, riff), MMSYSERR_NOERROR);
  EXPECT_EQ(chunk.cksize, 1u);
}

TEST_F(MmioTest, SearchStaysInsideTheParent) {
  // The "data" chunk lies after the end the RIFF header gives.
  std::string file = Riff("WAVE", Fmt());
  // The RIFF data starts at 8 and holds 4 + 24 bytes, so the parent ends at 36, just where this
  // header starts.
  file += Chunk("data", "abcd");
  Open("outside.wav", file);
  MMCKINFO riff, chunk;
  ASSERT_EQ(DescendRiff(riff), MMSYSERR_NOERROR);
  EXPECT_EQ(Find(chunk, kData, riff), MMIOERR_CHUNKNOTFOUND);
}

TEST_F(MmioTest, ChunksInsideAListAreNotTopLevelChunks) {
  Open("list.wav", Riff("WAVE", Chunk("LIST", "INFO" + Chunk("data", "ab")) + Fmt()));
  MMCKINFO riff, chunk;
  ASSERT_EQ(DescendRiff(riff), MMSYSERR_NOERROR);
  EXPECT_EQ(Find(chunk, kData, riff), MMIOERR_CHUNKNOTFOUND);
  // The failed search had to pass fmt to reach the parent's end, yet a new one must still find it.
  ASSERT_EQ(Find(chunk, kFmt, riff), MMSYSERR_NOERROR);
}

TEST_F(MmioTest, WrongFormTypeIsNotFound) {
  Open("avi.wav", Riff("AVI ", Fmt()));
  MMCKINFO riff;
  EXPECT_EQ(DescendRiff(riff), MMIOERR_CHUNKNOTFOUND);
}

TEST_F(MmioTest, ReadsStopAtTheEndOfTheFileNotOfTheChunk) {
  Open("short.wav", Riff("WAVE", Fmt()));
  MMCKINFO riff, chunk;
  ASSERT_EQ(DescendRiff(riff), MMSYSERR_NOERROR);
  ASSERT_EQ(Find(chunk, kFmt, riff), MMSYSERR_NOERROR);
  char bytes[32];
  EXPECT_EQ(mmioRead(file_, bytes, 18), 16) << "only 16 bytes are left in the file";
  // At the end of the file a read gives 0, not the -1 of an error.
  EXPECT_EQ(mmioRead(file_, bytes, 18), 0);
}

TEST_F(MmioTest, SixteenByteFmtReadRunsIntoTheNextChunkHeader) {
  Open("fmt16.wav", Riff("WAVE", Fmt() + Chunk("data", "abcd")));
  MMCKINFO riff, chunk;
  ASSERT_EQ(DescendRiff(riff), MMSYSERR_NOERROR);
  ASSERT_EQ(Find(chunk, kFmt, riff), MMSYSERR_NOERROR);
  WAVEFORMATEX format;
  ASSERT_EQ(mmioRead(file_, reinterpret_cast<char*>(&format), 18), 18);
  // cbSize lies at offset 16, just past the stored format, so it takes the first two letters of
  // "data", low byte first: 0x6164.
  EXPECT_EQ(format.cbSize, 'd' | 'a' << 8);
}

TEST_F(MmioTest, SizesNearTwoToThe32DoNotWrapRound) {
  // junk's data starts at 20, and 20 + 0xFFFFFFFE would wrap in 32 bits to 18, back inside junk's
  // own header. Its true end is far beyond the file, so the fmt behind "xx" must not be found.
  std::string file = "RIFF" + U32(0xFFFFFFFF) + "WAVE" + "junk" + U32(0xFFFFFFFE) + "xx" + Fmt();
  Open("huge.wav", file);
  MMCKINFO riff, chunk;
  ASSERT_EQ(DescendRiff(riff), MMSYSERR_NOERROR);
  EXPECT_EQ(Find(chunk, kFmt, riff), MMIOERR_CHUNKNOTFOUND);
  // An end that needs more than 32 bits: the ascend still succeeds, and only the read and the
  // search after it come back empty.
  chunk.dwDataOffset = 0xFFFFFFF0;
  chunk.cksize = 0xFFFFFFFF;
  ASSERT_EQ(mmioAscend(file_, &chunk, 0), MMSYSERR_NOERROR);
  char byte;
  EXPECT_EQ(mmioRead(file_, &byte, 1), 0) << "past the end of the file";
  EXPECT_EQ(Find(chunk, kFmt, riff), MMIOERR_CHUNKNOTFOUND);
}

TEST_F(MmioTest, NegativeCountIsAnError) {
  Open("negative.wav", Riff("WAVE", Fmt()));
  char byte;
  EXPECT_EQ(mmioRead(file_, &byte, -1), -1);
}

TEST(MmioOpen, RefusesWhatItCannotRead) {
  ScratchFolder scratch;
  EXPECT_EQ(mmioOpenA("res/no-such-file.wav", nullptr, MMIO_READ), nullptr);
  // On Linux fopen can open a directory for reading, so an open that succeeds does not prove there
  // is a file.
  EXPECT_EQ(mmioOpenA(scratch.Path().c_str(), nullptr, MMIO_READ), nullptr) << "a directory";
  EXPECT_EQ(mmioOpenA(nullptr, nullptr, MMIO_READ), nullptr);
  EXPECT_EQ(mmioClose(nullptr, 0), MMSYSERR_INVALHANDLE);
}

// A data file that is not a regular file is refused as a missing one is,
// without waiting: opening a FIFO that has no writer would block for good.
TEST(MmioOpen, RefusesAnythingButARegularFileAtOnce) {
  ScratchFolder scratch;
  const std::string fifo = scratch.File("fifo.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string linkToFifo = scratch.File("link.wav");
  std::filesystem::create_symlink(fifo, linkToFifo);
  const std::string folder = scratch.File("folder.wav");
  std::filesystem::create_directory(folder);
  // The FIFO must be refused through a link too; /dev/zero would open without waiting, but its
  // data never ends.
  for (const std::string& path : {fifo, linkToFifo, folder, std::string("/dev/zero")}) {
    EXPECT_EQ(mmioOpenA(path.c_str(), nullptr, MMIO_READ), nullptr) << path;
  }
}

}  // namespace
