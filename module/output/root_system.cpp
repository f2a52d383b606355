#include "output/root_system.h"

#include <memory>

#include "geometry/constants.h"
#include "geometry/random_source.h"

namespace gc {

namespace {

constexpr int kRootChildren = 5;  // nodes after a root's base node

// The ring of root directions: even steps of 2π / n jittered to between 17/18
// and 7/6 of a step, each halved until the sweep stays below a full turn.
std::unique_ptr<Vec3[]> rootDirections(int n, double socketRadius, RandomSource& generator) {
  const double fullTurn = 2.0 * kPi;
  const double step = fullTurn / n;
  const double e = step / 6;
  auto directions = std::make_unique<Vec3[]>(static_cast<std::size_t>(n));
  directions[0] = Vec3{socketRadius, 0.0, 0.0};
  double swept = 0.0;
  for (int i = 1; i < n; ++i) {
    double d = generator.realBetween(step - e / 3, step + e);
    while (swept + d >= fullTurn) d = d / 2;
    swept += d;
    directions[i] = rotateY(directions[i - 1], -d);
  }
  return directions;
}

// The base node of the root between sockets i and j: its radius half the
// chord between them, below the sockets and a fifth of the socket radius
// further out.
std::unique_ptr<SkeletonNode> rootBase(const OutputContext& context, const Vec3& di, const Vec3& dj,
                                       double socketRadius) {
  auto node = std::make_unique<SkeletonNode>();
  // A zero branch thickness (only a preset can bring one) gives roots of
  // radius 0 rather than an infinite thickness.
  node->thickness = context.branchThickness != 0.0 ? length(di - dj) / 2 / context.branchThickness : 0.0;
  Vec3 position = (di + dj) / 2;
  position.y = -(node->thickness * context.branchThickness) - socketRadius / 2 -
               context.trunkBaseFactor * context.trunkThickness;
  node->segment = normalized(Vec3{position.x, 0.0, position.z});
  node->position = position + node->segment * socketRadius / 5;
  return node;
}

// Grows a root's chain from its base node: each step bends down by gravity,
// jitters by the crookedness and keeps 3/4 to 9/10 of the thickness.
void growRoot(const OutputContext& context, SkeletonNode* node, double socketRadius, RandomSource& generator) {
  const double g = context.rootsGravity;
  const double c = context.rootsCrookedness;
  const double l = context.rootSegmentFactor;
  for (int k = 0; k < kRootChildren; ++k) {
    const double a = socketRadius / 3 * 2 * l;
    const double stepLength = generator.realBetween(-a, a) + socketRadius * l;
    Vec3 d = node->segment;
    d.y = (d.y - g) + generator.realBetween(g / 1.5, -g / 5);
    const double w = c / kQuarterPi * g;
    d.y = d.y + generator.realBetween(-w, w);
    d = normalized(d);
    d = rotateY(d, generator.realBetween(-2 * c, 2 * c));

    auto child = std::make_unique<SkeletonNode>();
    child->segment = d;
    child->position = node->position + d * stepLength;
    const double t = node->thickness;
    child->thickness = t - t / generator.intBetween(4, 10);
    node->left = std::move(child);
    node = node->left.get();
  }
}

}  // namespace

void buildRoots(OutputContext& context, int rootCount, double trunkBaseFactor) {
  RandomSource& generator = *context.generator;
  const int n = rootCount < kMinimumRootCount ? kMinimumRootCount : rootCount;
  context.trunkBaseFactor = trunkBaseFactor;
  const double socketRadius = (trunkBaseFactor * context.trunkThickness + context.tipsThickness) * 1.2;

  context.ringDirections = rootDirections(n, socketRadius, generator);
  context.roots.reset();
  const Vec3* directions = context.ringDirections.get();

  // Root bases first (no draws), then the chains in socket order.
  context.roots = std::make_unique<TreeEntry>();
  TreeEntry* entry = context.roots.get();
  for (int i = 0; i < n; ++i) {
    const int j = i == n - 1 ? 0 : i + 1;
    entry->root = rootBase(context, directions[i], directions[j], socketRadius);
    entry->next = std::make_unique<TreeEntry>();
    entry = entry->next.get();
  }
  for (entry = context.roots.get(); entry->root; entry = entry->next.get()) {
    growRoot(context, entry->root.get(), socketRadius, generator);
  }
}

}  // namespace gc
