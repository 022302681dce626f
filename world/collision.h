// The one interaction between objects: a brick or fragment that overlaps
// another brick (or, from the ground, a fragment) is moved back one step and
// trades velocities with it.
#pragma once

#include <cstdint>

bool TestBrickCollision(int32_t self);
