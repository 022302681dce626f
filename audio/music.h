// The music objects: a DirectMusic performance and loader, made at start-up
// and released at shutdown, never playing anything (InitMusic and
// ReleaseMusic are declared in audio/sound.h).
#pragma once

#include "platform/dmusic.h"

extern IDirectMusicPerformance2* musicPerformance;
extern IDirectMusicLoader* musicLoader;
