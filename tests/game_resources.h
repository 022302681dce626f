// The game's resources handed to the system before any test runs, as the
// programs hand them: a test program with a file that includes this header
// finds the game's dialog, icon and strings.
#pragma once

#include <gtest/gtest.h>

#include "res/resources.h"

class GameResourcesEnvironment : public testing::Environment {
 public:
  void SetUp() override { SetModuleResources(&GameResources()); }
};

// One registration a program, however many of its files include this.
inline testing::Environment* const gameResourcesRegistered =
    testing::AddGlobalTestEnvironment(new GameResourcesEnvironment);
