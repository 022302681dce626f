// The shell's tests find the game's resources as the programs do: handed to
// the system before anything runs.
#include <gtest/gtest.h>

#include "res/resources.h"

namespace {

class GameResourcesEnvironment : public testing::Environment {
 public:
  void SetUp() override { SetModuleResources(&GameResources()); }
};

[[maybe_unused]] testing::Environment* const registered =
    testing::AddGlobalTestEnvironment(new GameResourcesEnvironment);

}  // namespace
