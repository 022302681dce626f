// The picture of a dialog in the classic light-grey 3D look: drawn in
// software into a surface, with the dialog font through the font engine.
#pragma once

#include "platform/base/surface.h"
#include "platform/text/font_engine.h"
#include "platform/win32/dialog_manager.h"

namespace dialogs {

// The template's font at 96 dots per inch.
fontengine::FontDescription DialogFaceDescription(const DialogTemplate& source);

// The base units of a face (average character width, cell height), as the
// system measures them; a fixed 6 x 12 without a face.
DialogBaseUnits MeasureBaseUnits(fontengine::Face* face);

}  // namespace dialogs
