// The multimedia file functions as the game uses them: buffered reading of a
// RIFF file and the descent into and out of its chunks. Declared from scratch;
// a plain RIFF reader over the file, every read bounded by the file's end.
// A relative file name is looked up in the data folder (data_folder.h).
#pragma once

#include <cstdint>

#include "platform/win32.h"

using FOURCC = DWORD;
using MMRESULT = UINT;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<FOURCC>(static_cast<uint8_t>(a)) | static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8 |
         static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16 | static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24;
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 266;
constexpr MMRESULT MMIOERR_CANNOTREAD = 267;

constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;

constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

struct MmioFile;
using HMMIO = MmioFile*;

// Custom I/O procedures are not offered: the information argument of
// mmioOpenA must be null.
struct MMIOINFO;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;
  FOURCC fccType;      // form type of a RIFF or LIST chunk
  DWORD dwDataOffset;  // file offset of the chunk's data
  DWORD dwFlags;
};

// The format header of a "fmt " chunk, as it lies in the file (18 bytes).
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

constexpr WORD WAVE_FORMAT_PCM = 1;

// Opens `fileName` for reading (MMIO_READ, with or without MMIO_ALLOCBUF);
// null when it cannot be opened or is not a regular file (never waiting on
// a FIFO).
HMMIO mmioOpenA(const char* fileName, MMIOINFO* info, DWORD flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
// Reads up to `count` bytes from the file position; returns the bytes read
// (fewer at the end of the file), or -1 on error.
LONG mmioRead(HMMIO file, char* buffer, LONG count);
// Finds a chunk from the file position on, inside `parent`'s data when
// given: with MMIO_FINDRIFF a RIFF chunk of form type chunk->fccType, with
// MMIO_FINDLIST a LIST chunk of that type, with MMIO_FINDCHUNK a chunk of id
// chunk->ckid, with no flag whatever chunk lies there. The file position
// ends at the chunk's data (after the form type of a RIFF or LIST chunk).
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
// Moves the file position to the end of `chunk` (padded to an even size).
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags);
