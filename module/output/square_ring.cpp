#include "output/square_ring.h"

namespace gc {

void makeSquareRing(std::array<Vec3, 4>& ring, double hz, double hy, double angleZ, double angleY) {
  ring = {Vec3{0.0, hy, hz}, Vec3{0.0, -hy, hz}, Vec3{0.0, -hy, -hz}, Vec3{0.0, hy, -hz}};
  if (angleZ != 0.0) {
    for (Vec3& corner : ring) corner = rotateZ(corner, angleZ);
  }
  // rotateY evaluates even for 0, which could flip the sign of a zero.
  if (angleY != 0.0) {
    for (Vec3& corner : ring) corner = rotateY(corner, angleY);
  }
}

}  // namespace gc
