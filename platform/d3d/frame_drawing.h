// The device's drawing into its back buffer. A frame's draws are recorded
// in order. Without drawing threads they are drawn on the calling thread
// when the pixels are wanted (WaitForDrawing) or the frame ends (HandOver),
// and not at all when they repeat the draws the pixels already came from
// (the last frame's, where its first draw set every pixel): the pixels
// would be the same. With threads, once the frame is handed over
// (HandOver, at its present), drawn by the threads while the game makes the
// next frame: each thread draws every draw of the frame clipped to its own
// band of rows, which gives the pixels of drawing them whole (every draw's
// row depends on that row alone). What reads or changes the pixels or a
// texture they are drawn from waits for them first (WaitForDrawing).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/backend_core.h"
#include "platform/base/surface.h"
#include "platform/raster/sprite_raster.h"

namespace frame_drawing {

// Draws on `threads` threads from now on (0: at once, on the calling
// thread), after what was recorded before is drawn.
void UseThreads(int threads);
int Threads();

// Sets every pixel of `target`, whose rows follow one another, to `value` as
// it stands.
void Fill(const Surface& target, uint32_t value);
// raster::DrawQuad; the texture's texels must stay until they are drawn.
void DrawQuad(const Surface& target, const raster::Texture& texture, const raster::Quad& quad, uint32_t tint);
// BlendCoverageMask of a blend that lies on `target`; the mask is copied.
void BlendMask(const Surface& target, int x, int y, const uint8_t* mask, int pitch, int width, int height,
               uint32_t colour);
// Hands the draws recorded so far to the threads as one frame, once the
// frame before is drawn (the game is at most one frame ahead of them).
void HandOver();

// The pixels of a target drawn on, or the texels of a texture drawn from,
// changed or went away other than by these draws (a device or texture made
// or released): the next frame is drawn even if it repeats the last.
void ForgetDrawn();

// WhenDrawn, WaitForDrawing and PictureVersion, which presenters use too,
// are declared in platform/backend_core.h.

}  // namespace frame_drawing
