// The one interaction between objects: a brick or fragment that overlaps
// another brick (or, from the ground, a fragment) is moved back one step and
// trades velocities with it.
#pragma once

#include <cstdint>

#include "world/objects.h"

bool TestBrickCollision(int32_t self);

// Half the drawn sprite, cut to whole pixels before scaling, as the test
// takes an object's box: x +- CollisionHalfWidth, height +- CollisionHalfHeight.
float CollisionHalfWidth(const ObjectRecord& object);
float CollisionHalfHeight(const ObjectRecord& object);
