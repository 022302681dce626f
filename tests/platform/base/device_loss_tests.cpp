// A device's loss as both presenters keep it while the window's focus comes
// and goes.
#include "platform/backend_core.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceLossTest, FocusTakesAFullScreenDeviceAwayAndBringsItBackForAReset) {
  using Loss = DeviceLoss;
  struct Case {
    Loss loss;
    bool fullScreen;
    bool hadFocus;
    bool focused;
    Loss after;
  };
  // clang-format off
  const Case cases[] = {
      // A window keeps its device whatever the focus does.
      {Loss::None,     false, true,  false, Loss::None},
      {Loss::None,     false, true,  true,  Loss::None},
      // Full screen: lost when the focus goes, once the window has had it.
      {Loss::None,     true,  true,  false, Loss::Lost},
      {Loss::None,     true,  false, false, Loss::None},
      {Loss::None,     true,  true,  true,  Loss::None},
      // Lost until the focus is back, then waiting for the reset.
      {Loss::Lost,     true,  true,  false, Loss::Lost},
      {Loss::Lost,     true,  true,  true,  Loss::NotReset},
      {Loss::Lost,     false, true,  true,  Loss::NotReset},
      // Waiting for the reset: lost again if the focus goes before it.
      {Loss::NotReset, true,  true,  true,  Loss::NotReset},
      {Loss::NotReset, true,  true,  false, Loss::Lost},
      {Loss::NotReset, false, true,  false, Loss::NotReset},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(LossAfterFocus(c.loss, c.fullScreen, c.hadFocus, c.focused), c.after)
        << static_cast<int>(c.loss) << " full screen " << c.fullScreen << " had focus " << c.hadFocus << " focused "
        << c.focused;
  }
}

}  // namespace
