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
