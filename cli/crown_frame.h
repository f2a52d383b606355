#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/background_layer.h"
#include "modeler/foreground_layer.h"
#include "modeler/game_tree.h"

namespace gc::cli {

// The axis of a crown file that points up. The tool grows along +y; a crown
// modelled Z-up is turned by the right-handed quarter turn about x that takes
// +z to +y, (x, y, z) → (x, z, −y), and its tree turned back.
enum class UpAxis { kY, kZ };

// Where the trunk's foot stands, in the crown file's ground plane (x and z,
// or x and y for a Z-up crown): at the origin, as the tool grows it, at a
// point, or under the crown's centre, the middle of the bounding box of every
// crown point.
struct FootPlacement {
  enum class Kind { kOrigin, kPoint, kCentre };
  Kind kind = Kind::kOrigin;
  std::array<double, 2> point{};  // for kPoint
};

// The placement of "X,Z" or "centre" (also "center"). Throws
// modeler::ModelerError for anything else.
FootPlacement parseFoot(std::string_view text);

// How crowns were turned and moved into the tool's frame (y up, the foot at
// the origin): the up axis of the file and where, after the turn, the foot
// stands in x and z.
struct CrownFrame {
  UpAxis up = UpAxis::kY;
  std::array<double, 2> foot{};
};

// Turns the crowns into the tool's frame and moves them so that the foot
// stands at the origin. Crowns already in the tool's frame are left as they
// are, bit for bit. A moved point is rounded to single precision, as a
// modeller stores it.
CrownFrame placeCrowns(std::vector<modeler::BackgroundLayer>& crowns, UpAxis up, const FootPlacement& foot);

// Moves the tree grown from crowns placed in frame back to where the crowns
// came from, its "GC_vectors" directions turned with it.
void putTreeBack(modeler::ForegroundLayer& tree, const CrownFrame& frame);

// The same for a game tree's reduced levels and the wind pivots of every
// level; its full tree is put back by the overload above.
void putTreeBack(modeler::GameTree& tree, const CrownFrame& frame);

// Why the crown file's crown, turned for the tool as up says, looks modelled with another up axis
// than up: it lies wholly below the ground (y < 0), or the ground cuts
// through it while it lies wholly on one side of z = 0, as a crown standing
// on the ground of the other axis does. One message per reason, naming the
// crown's file and the option to try; none for a crown that looks upright.
std::vector<std::string> upAxisWarnings(const modeler::BackgroundLayer& crown, UpAxis up);

}  // namespace gc::cli
