/*
 * Applies two random rotations in turn, drawing each size before its sign; reordering the draws
 * would change what a given seed grows.
 */
#include "growth/crookedness.h"

namespace gc {

Vec3 crookedDirection(Vec3 direction, double ang, RandomSource& generator) {
  double r1 = generator.realBetween(2 * ang / 3, ang);
  if (generator.coin()) r1 = -r1;
  if (direction.x > 0.5 || direction.x < -0.5) {
    direction = rotateZ(direction, r1);
  } else {
    direction = rotateX(direction, r1);
  }
  double r2 = generator.realBetween(2 * ang / 3, ang);
  if (generator.coin()) r2 = -r2;
  // With ang = 0.3, r2 is 0.2 to 0.3 in size, so this turn is 0.4 to 0.6.
  return rotateY(direction, 2 * r2);
}

}  // namespace gc
