#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace gc {
namespace {

// The reference trees were grown where the C library's sines, cosines, arc
// cosines, arc tangents and powers round as the GNU C library's FMA paths do
// (x86-64 with FMA and AVX2). Where they round otherwise, about one result in
// two thousand differs in its last bit and every reference tree with it; this
// says why in one line, ahead of those tests' failures. Each input below is
// one where the two ways round differently.
TEST(MathsLibraryTest, RoundsAsOnTheMachinesTheReferenceTreesWereGrownOn) {
  // Read through volatile, so that the compiler cannot work them out itself.
  const struct {
    const char* call;
    double (*function)(double, double);
    volatile double x;
    volatile double y;
    std::uint64_t bits;
  } cases[] = {
      {"sin(-0x1.bfbc9abeecac8p+1)", [](double x, double) { return std::sin(x); }, -0x1.bfbc9abeecac8p+1, 0,
       0x3fd653a9ed185a3f},
      {"cos(0x1.31f1aea3d8986p+1)", [](double x, double) { return std::cos(x); }, 0x1.31f1aea3d8986p+1, 0,
       0xbfe7622563528e80},
      {"acos(-0x1.854a06a2e4312p-1)", [](double x, double) { return std::acos(x); }, -0x1.854a06a2e4312p-1, 0,
       0x40037a18fad6c476},
      {"atan2(-0x1.dce6445f54748p-2, 0x1.1e0f9c31aa402p+1)", [](double y, double x) { return std::atan2(y, x); },
       -0x1.dce6445f54748p-2, 0x1.1e0f9c31aa402p+1, 0xbfca4c3244435972},
      {"pow(0x1.e369432d05e87p-2, 0x1.4de61a814bd6p+1)", [](double x, double y) { return std::pow(x, y); },
       0x1.e369432d05e87p-2, 0x1.4de61a814bd6p+1, 0x3fc210d24e3dabb7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c.function(c.x, c.y)), c.bits)
        << c.call << " rounds otherwise here than where the reference trees were grown: they will differ in "
        << "their last bits (see the README, \"The same tree on every machine\")";
  }
}

}  // namespace
}  // namespace gc
