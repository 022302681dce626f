/*
 * Creates the DirectMusic performance and loader through COM and releases them, keeping both in
 * globals that are null while there is no object.
 */
#include "audio/music.h"

#include "audio/sound.h"
#include "platform/win32.h"
#include "shell/shell.h"

IDirectMusicPerformance2* musicPerformance = nullptr;
IDirectMusicLoader* musicLoader = nullptr;

// Needs COM started, and directSound and mainWindow set, as Init is handed both. A failure after
// the performance exists leaves it in its global for ReleaseMusic.
bool InitMusic() {
  CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance2,
                   reinterpret_cast<void**>(&musicPerformance));
  if (!musicPerformance) return false;
  if (FAILED(musicPerformance->Init(nullptr, directSound, mainWindow))) return false;
  if (FAILED(musicPerformance->AddPort(nullptr))) return false;
  CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader,
                   reinterpret_cast<void**>(&musicLoader));
  return musicLoader != nullptr;
}

void ReleaseMusic() {
  if (musicPerformance) musicPerformance->Stop(nullptr, nullptr, 0, 0);
  if (musicLoader) {
    musicLoader->Release();
    // Nulled so that a repeated call skips it.
    musicLoader = nullptr;
  }
  if (musicPerformance) {
    musicPerformance->Release();
    musicPerformance = nullptr;
  }
}
