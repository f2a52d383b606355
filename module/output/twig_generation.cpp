#include "output/twig_generation.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/angle_limit.h"
#include "geometry/constants.h"
#include "geometry/frame_turns.h"
#include "geometry/segment_frame.h"
#include "record/tool_instance.h"

namespace gc {

namespace {

constexpr double kTwigThickness = 0.001;
const Vec3 kUp{0.0, 1.0, 0.0};
const Vec3 kOrigin{0.0, 0.0, 0.0};

// Into the frame and back about the zero origin; like the frame's toWorld,
// the way back adds the origin, which turns a zero of either sign into +0.
Vec3 toLocal(const FrameTurns& frame, const Vec3& v) { return frame.toLocal(v); }
Vec3 toWorld(const FrameTurns& frame, const Vec3& v) { return frame.toWorld(v) + kOrigin; }

// Every k-th site gets a twig. A reciprocal that truncates to 0 (coverage
// above 1) would leave no k to count by, so it counts as 1: every site.
double siteSpacing(double twigCoverage) {
  const double k = std::trunc(1.0 / twigCoverage);
  return k == 0.0 ? 1.0 : k;
}

// Whether site number count is passed over: fmod(count, spacing) is not 0.
// For a whole spacing below 2^31 that remainder is the integer one.
bool passesOver(std::int32_t count, double spacing) {
  if (spacing >= 1.0 && spacing < 2147483648.0) return count % static_cast<std::int64_t>(spacing) != 0;
  return std::fmod(static_cast<double>(count), spacing) != 0.0;
}

bool isSite(const SkeletonNode& node, int segments, double twigRange) {
  return node.left && static_cast<double>(node.stepIndex) < static_cast<double>(segments) * twigRange &&
         !node.right;
}

// The first direction of a twig on a segment S, by twig type.
Vec3 firstDirection(std::int32_t twigType, const Vec3& s, const FrameTurns& frame, RandomSource& generator) {
  switch (twigType) {
    case kTwigUp:
      return {0.0, 1.0, 0.0};
    case kTwigDown:
      return {0.0, -1.0, 0.0};
    case kTwigHorizontal: {
      Vec3 d{s.x, 0.0, s.z};
      double r = generator.realBetween(kQuarterPi, kHalfPi);
      if (generator.coin()) r = -r;
      d = normalized(d);
      return rotateY(d, r);
    }
    case kTwigBranch: {
      Vec3 d = toLocal(frame, s);
      double r = generator.realBetween(kEighthPi, kQuarterPi);
      if (generator.coin()) r = -r;
      d = rotateZ(d, r);
      return toWorld(frame, d);
    }
    case kTwigRandom: {
      const int x = generator.intBetween(-1, 1);
      const int y = generator.intBetween(-1, 1);
      const int z = generator.intBetween(-1, 1);
      Vec3 d = normalized(Vec3{static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)});
      static const AngleLimit nearSegment(kEighthPi);
      if (nearSegment.below(d, s)) {
        d = toLocal(frame, d);
        double r = generator.realBetween(kEighthPi, kQuarterPi);
        if (d.x < 0.0) r = -r;
        d = rotateZ(d, r);
        d = toWorld(frame, d);
      }
      return d;
    }
    case kTwigSide: {
      const double r = generator.realBetween(-kHalfPi, kHalfPi);
      Vec3 d = cross(rotateY(s, r), kUp);
      if (r > 0.0) d = -d;
      return normalized(d);
    }
    default:
      return {};
  }
}

// Hangs a new twig on the site's right link.
void growTwig(NodePool<SkeletonNode>& pool, SkeletonNode& site, const TwigSettings& settings,
             RandomSource& generator) {
  const Vec3 s = site.segment;

  // A frame whose local +Z points back along the segment.
  SegmentFrame frame;
  frame.axisZ = normalized(s);
  static const AngleLimit steep(kQuarterPi);
  const Vec3 reference = steep.above(s, kUp) ? Vec3{0.0, 1.0, 0.0} : Vec3{1.0, 0.0, 0.0};
  frame.axisY = cross(frame.axisZ, reference);
  frame.axisX = cross(frame.axisZ, frame.axisY);
  frame.computeAngles();
  const FrameTurns turns(frame);

  Vec3 d = firstDirection(settings.twigType, s, turns, generator);

  // Common turn about the segment.
  d = toLocal(turns, d);
  d = rotateZ(d, generator.realBetween(-kQuarterPi, kQuarterPi));
  d = toWorld(turns, d);

  const double segments = static_cast<double>(settings.twigSegments);
  const double stepLength = settings.twigFixedLength == 0 ? length(s) * settings.twigLength / segments
                                                          : settings.twigFixedLengthValue / segments;

  Vec3 e = normalized(d * (segments + 1.0) + normalized(s)) * stepLength;
  e = rotateY(e, generator.realBetween(-kEighthPi, kEighthPi));
  e = rotateX(e, generator.realBetween(-kEighthPi, kEighthPi));
  e = rotateZ(e, generator.realBetween(-kEighthPi, kEighthPi));

  SkeletonLink twigRoot(pool.make());
  twigRoot->position = site.position;
  twigRoot->segment = e;
  twigRoot->thickness = kTwigThickness;
  twigRoot->stepIndex = 1;
  twigRoot->isTwig = 1;
  SkeletonNode* current = twigRoot.get();
  site.right = std::move(twigRoot);

  Vec3 position = site.position;
  for (int i = 0; static_cast<double>(i) < segments; ++i) {
    SkeletonLink node(pool.make());
    node->thickness = kTwigThickness;
    node->stepIndex = 1;
    node->isTwig = 1;
    node->position = position + e;

    // Each step leans back toward the host segment's direction, then wobbles.
    e = normalized(normalized(e) + normalized(s));
    e = toLocal(turns, e);
    e = rotateY(e, generator.realBetween(-kQuarterPi, kQuarterPi));
    e = rotateX(e, generator.realBetween(-kQuarterPi, kQuarterPi));
    e = toWorld(turns, e);
    e = e * stepLength;
    node->segment = e;

    position = node->position;
    SkeletonNode* next = node.get();
    current->left = std::move(node);
    current = next;
  }
}

}  // namespace

void generateTwigs(OutputContext& context, SkeletonNode* node, const TwigSettings& settings,
                   RandomSource& generator) {
  if (settings.twigSegments == 0 || settings.twigCoverage == 0.0 || settings.twigLength == 0.0 ||
      settings.twigRange == 0.0 || settings.twigType == kTwigOff) {
    return;
  }
  if (node == nullptr) return;
  const double spacing = siteSpacing(settings.twigCoverage);

  // Post-order without recursion: a node's left subtree, its right subtree,
  // then the node. Each chain is stacked along left, so that its tip comes
  // off first; a node with a side branch goes back beneath that branch's
  // chain, marked, and is visited once the branch is done.
  struct Pending {
    SkeletonNode* node;
    bool rightDone;
  };
  std::vector<Pending> stack;
  const auto stackChain = [&stack](SkeletonNode* first) {
    for (SkeletonNode* n = first; n != nullptr; n = n->left.get()) stack.push_back({n, false});
  };
  stackChain(node);
  while (!stack.empty()) {
    const Pending top = stack.back();
    stack.pop_back();
    SkeletonNode& n = *top.node;
    if (!top.rightDone && n.right) {
      stack.push_back({&n, true});
      stackChain(n.right.get());
      continue;
    }
    if (!isSite(n, context.segments, settings.twigRange)) continue;
    const std::int32_t count = context.twigCounter;
    context.twigCounter = count + 1;
    if (passesOver(count, spacing)) continue;
    growTwig(context.nodes, n, settings, generator);
  }
}

}  // namespace gc
