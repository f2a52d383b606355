#pragma once

#include "geometry/random_source.h"
#include "geometry/vec3.h"

namespace gc {

// Turns a direction by a random angle between 2/3 of ang and ang, either way,
// about z when the direction runs mostly along x and about x otherwise; then
// about y by twice another such angle.
// Draws: r1 (skipped when ang is 0), a coin, r2 (likewise), a coin.
Vec3 crookedDirection(Vec3 direction, double ang, RandomSource& generator);

}  // namespace gc
