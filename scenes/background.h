// The sky and the scrolling ground strip, drawn first in every frame.
#pragma once

void DrawBackground();
