// The size of the game's picture: the software device's back buffer, which
// every backend shows scaled into its window or canvas.
#pragma once

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
