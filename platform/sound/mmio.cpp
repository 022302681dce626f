#include "platform/mmio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdio>

#include "platform/data_folder.h"
#include "platform/testing/fault.h"

static_assert(std::endian::native == std::endian::little, "RIFF files are read as little-endian structures");

struct MmioFile {
  std::FILE* stream;
  uint64_t size;
  // The file position; it may lie past the end after an ascent out of a
  // chunk that claims more bytes than the file holds.
  uint64_t position;
};

namespace {

// Chunk offsets are 32-bit, so larger files are not RIFF files.
constexpr uint64_t kLargestFile = 0xFFFFFFFFu;

// Reads up to `count` bytes at the file position, never past the file's end.
bool ReadAt(HMMIO file, void* buffer, uint64_t count, uint64_t* got) {
  *got = 0;
  if (file->position >= file->size) return true;
  uint64_t available = file->size - file->position;
  uint64_t wanted = count < available ? count : available;
  if (fseeko(file->stream, static_cast<off_t>(file->position), SEEK_SET) != 0) return false;
  size_t read = std::fread(buffer, 1, static_cast<size_t>(wanted), file->stream);
  file->position += read;
  *got = read;
  return read == wanted;
}

uint32_t LittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool HasFormType(FOURCC id) { return id == FOURCC_RIFF || id == FOURCC_LIST; }

}  // namespace

HMMIO mmioOpenA(const char* fileName, MMIOINFO* info, DWORD flags) {
  if (fault::ShouldFail("mmioOpenA")) return nullptr;
  // Reading is all that is offered, with or without the buffer (the stream
  // buffers either way).
  if (!fileName || info || (flags & ~MMIO_ALLOCBUF) != MMIO_READ) return nullptr;
  int descriptor = datafolder::OpenDataFile(fileName);
  if (descriptor < 0) return nullptr;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || static_cast<uint64_t>(status.st_size) > kLargestFile) {
    close(descriptor);
    return nullptr;
  }
  std::FILE* stream = fdopen(descriptor, "rb");
  if (!stream) {
    close(descriptor);
    return nullptr;
  }
  return new MmioFile{stream, static_cast<uint64_t>(status.st_size), 0};
}

MMRESULT mmioClose(HMMIO file, UINT) {
  if (!file) return MMSYSERR_INVALHANDLE;
  std::fclose(file->stream);
  delete file;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO file, char* buffer, LONG count) {
  if (!file || count < 0 || (count > 0 && !buffer)) return -1;
  uint64_t got = 0;
  if (!ReadAt(file, buffer, static_cast<uint64_t>(count), &got)) return -1;
  return static_cast<LONG>(got);
}

MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags) {
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  const UINT findFlags = flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST);
  if (findFlags != flags || (findFlags & (findFlags - 1)) != 0) return MMSYSERR_INVALPARAM;

  // The search ends at the parent's end, and at the file's end in any case.
  uint64_t end = file->size;
  if (parent) {
    uint64_t parentEnd = static_cast<uint64_t>(parent->dwDataOffset) + parent->cksize;
    if (parentEnd < end) end = parentEnd;
  }
  const uint64_t start = file->position;
  uint64_t at = start;
  while (at + 8 <= end) {
    file->position = at;
    uint8_t header[12];
    uint64_t got = 0;
    if (!ReadAt(file, header, 8, &got) || got != 8) break;
    const FOURCC id = LittleEndian32(header);
    const DWORD size = LittleEndian32(header + 4);
    const uint64_t dataOffset = at + 8;
    FOURCC formType = 0;
    bool formTypeRead = false;
    if (HasFormType(id) && size >= 4) {
      formTypeRead = ReadAt(file, header + 8, 4, &got) && got == 4;
      if (formTypeRead) formType = LittleEndian32(header + 8);
    }
    bool found = false;
    // clang-format off
    switch (findFlags) {
      case MMIO_FINDCHUNK: found = id == chunk->ckid; break;
      case MMIO_FINDRIFF: found = id == FOURCC_RIFF && formTypeRead && formType == chunk->fccType; break;
      case MMIO_FINDLIST: found = id == FOURCC_LIST && formTypeRead && formType == chunk->fccType; break;
      default: found = true; break;
    }
    // clang-format on
    if (found) {
      chunk->ckid = id;
      chunk->cksize = size;
      chunk->fccType = formTypeRead ? formType : 0;
      chunk->dwDataOffset = static_cast<DWORD>(dataOffset);
      chunk->dwFlags = 0;
      file->position = dataOffset + (formTypeRead ? 4 : 0);
      return MMSYSERR_NOERROR;
    }
    // Chunks are padded to an even size.
    at = dataOffset + size + (size & 1u);
  }
  file->position = start;
  return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT) {
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  file->position = static_cast<uint64_t>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1u);
  return MMSYSERR_NOERROR;
}
