#include "CryptAPI2/crypt_api2.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ticketgen {
namespace {

// A scripted operating system: which step fails, which clock exists, and a
// record of the calls made.
struct TScript {
  bool acquire_ok = true;
  bool generate_ok = true;
  bool has_counter = true;
  std::uint32_t counter = 0;
  std::uint32_t ticks = 0;
  int acquires = 0;
  int generates = 0;
  int releases = 0;
};
TScript script;

const TSystemRandomOps kScripted{
    [] { return ++script.acquires, script.acquire_ok; },
    [](void* buffer, std::int32_t length) {
      ++script.generates;
      if (!script.generate_ok) return false;
      auto* bytes = static_cast<unsigned char*>(buffer);
      for (std::int32_t i = 0; i < length; ++i) bytes[i] = 0x5A;
      return true;
    },
    [] { ++script.releases; },
    [](std::uint32_t* value) {
      *value = script.counter;
      return script.has_counter;
    },
    [] { return script.ticks; },
};

class FillSystemRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script = {};
    LcgSeed = 0xCAFEF00D;
  }
  void TearDown() override { LcgSeed = 0; }
};

using Bytes = std::vector<unsigned char>;

TEST_F(FillSystemRandomTest, FallbackKnownAnswers) {
  struct Case {
    std::uint32_t seed;
    Bytes expected;
  };
  for (const Case& c : {Case{0, {0x00, 0x08, 0xDC, 0x33, 0x45, 0xAB, 0x51, 0x29}},
                        Case{0x12345678, {0xCB, 0x79, 0xD9, 0xF2, 0xE6, 0xE2, 0x9D, 0xCA}}}) {
    script.counter = c.seed;
    Bytes buffer(8);
    FillFallbackRandom(buffer.data(), 8, kScripted);
    EXPECT_EQ(buffer, c.expected) << std::hex << c.seed;
    EXPECT_EQ(LcgSeed, 0xCAFEF00Du);
  }
}

TEST_F(FillSystemRandomTest, FallbackUsesTickCountWithoutACounter) {
  script.has_counter = false;
  script.counter = 0x12345678;
  script.ticks = 0;
  Bytes buffer(4);
  FillFallbackRandom(buffer.data(), 4, kScripted);
  EXPECT_EQ(buffer, (Bytes{0x00, 0x08, 0xDC, 0x33}));
}

TEST_F(FillSystemRandomTest, WorkingSourceFillsAndLeavesLcgSeedAlone) {
  Bytes buffer(2068);
  EXPECT_TRUE(FillSystemRandom(buffer.data(), 2068, kScripted));
  EXPECT_EQ(buffer, Bytes(2068, 0x5A));
  EXPECT_EQ(script.generates, 1);  // one request for the whole buffer
  EXPECT_EQ(script.releases, 1);
  EXPECT_EQ(LcgSeed, 0xCAFEF00Du);
}

TEST_F(FillSystemRandomTest, FailedAcquireFallsBackWithoutRelease) {
  script.acquire_ok = false;
  script.counter = 0;
  Bytes buffer(8, 0xEE);
  EXPECT_FALSE(FillSystemRandom(buffer.data(), 8, kScripted));
  EXPECT_EQ(buffer, (Bytes{0x00, 0x08, 0xDC, 0x33, 0x45, 0xAB, 0x51, 0x29}));
  EXPECT_EQ(script.generates, 0);
  EXPECT_EQ(script.releases, 0);
  EXPECT_EQ(LcgSeed, 0xCAFEF00Du);
}

TEST_F(FillSystemRandomTest, FailedGenerateFallsBackAndStillReleases) {
  script.generate_ok = false;
  script.counter = 0x12345678;
  Bytes buffer(8, 0xEE);
  EXPECT_FALSE(FillSystemRandom(buffer.data(), 8, kScripted));
  EXPECT_EQ(buffer, (Bytes{0xCB, 0x79, 0xD9, 0xF2, 0xE6, 0xE2, 0x9D, 0xCA}));
  EXPECT_EQ(script.releases, 1);
  EXPECT_EQ(LcgSeed, 0xCAFEF00Du);
}

TEST_F(FillSystemRandomTest, EmptyOrNegativeLengthWritesNothing) {
  script.acquire_ok = false;
  for (const std::int32_t length : {0, -1, -2147483647 - 1}) {
    std::array<unsigned char, 4> buffer{1, 2, 3, 4};
    EXPECT_FALSE(FillSystemRandom(buffer.data(), length, kScripted));
    EXPECT_EQ(buffer, (std::array<unsigned char, 4>{1, 2, 3, 4}));
    EXPECT_EQ(LcgSeed, 0xCAFEF00Du);
  }
}

TEST_F(FillSystemRandomTest, PlatformSourceDelivers) {
  std::array<unsigned char, 2068> a{};
  std::array<unsigned char, 2068> b{};
  ASSERT_TRUE(FillSystemRandom(a.data(), static_cast<std::int32_t>(a.size())));
  ASSERT_TRUE(FillSystemRandom(b.data(), static_cast<std::int32_t>(b.size())));
  EXPECT_NE(a, b);
  EXPECT_EQ(LcgSeed, 0xCAFEF00Du);
}

}  // namespace
}  // namespace ticketgen
