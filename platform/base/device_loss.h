// A device's loss as a presenter keeps it: shown, lost (nothing is shown
// until the window has the focus again), or waiting for its reset.
#pragma once

#include "platform/direct3d9.h"

enum class DeviceLoss { None, Lost, NotReset };

// What the device's cooperative-level test reports in each state.
inline HRESULT CooperativeLevelOf(DeviceLoss loss) {
  switch (loss) {
    case DeviceLoss::Lost:
      return D3DERR_DEVICELOST;
    case DeviceLoss::NotReset:
      return D3DERR_DEVICENOTRESET;
    case DeviceLoss::None:
      break;
  }
  return D3D_OK;
}

// The loss once the window's focus has been read: a full-screen device is
// lost when its window loses the focus (once it has had it: a window manager
// that has not answered yet takes nothing away) and waits for its reset once
// the focus is back. `hadFocus` counts the focus read now.
inline DeviceLoss LossAfterFocus(DeviceLoss loss, bool fullScreen, bool hadFocus, bool focused) {
  if (fullScreen && hadFocus && !focused) return DeviceLoss::Lost;
  if (loss == DeviceLoss::Lost && focused) return DeviceLoss::NotReset;
  return loss;
}
