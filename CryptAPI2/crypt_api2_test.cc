// Tests of the system random fill through a fake source: each way the
// source can fail, the fallback's known answers, and one request for the
// whole buffer.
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

constexpr platform::TErrorCode kFailed = 5;

// The lambdas capture nothing and reach their settings through the global script, so a test can
// change the behaviour after this constant is built.
const platform::TRandomSource kScripted{
    [] { return ++script.acquires, script.acquire_ok ? 0 : kFailed; },
    [](void* buffer, std::int32_t length) {
      ++script.generates;
      if (!script.generate_ok) return kFailed;
      auto* bytes = static_cast<unsigned char*>(buffer);
      for (std::int32_t i = 0; i < length; ++i) bytes[i] = 0x5A;
      return 0;
    },
    [] { ++script.releases; },
    [](std::uint32_t* value) {
      *value = script.counter;
      // The value is stored even when failure is reported, so a fallback that ignored the result
      // would seed from it and produce other bytes.
      return script.has_counter ? 0 : kFailed;
    },
    [] { return script.ticks; },
};

class FillSystemRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script = {};
    // Nonzero and different from the seeds used here, so a fallback that left its own state behind
    // would be noticed.
    LcgSeed = 0xCAFEF00D;
  }
  void TearDown() override { LcgSeed = 0; }
};

using Bytes = std::vector<unsigned char>;

// The fallback's first bytes after reseeding to 0 and to 12345678 hexadecimal.
const Bytes kFallbackFrom0{0x00, 0x08, 0xDC, 0x33, 0x45, 0xAB, 0x51, 0x29};
// First step: 0x12345678 * 134775813 + 1 is 0xCB5B9059 modulo 2^32, whose top byte is 0xCB.
const Bytes kFallbackFrom12345678{0xCB, 0x79, 0xD9, 0xF2, 0xE6, 0xE2, 0x9D, 0xCA};

TEST_F(FillSystemRandomTest, FallbackKnownAnswers) {
  for (const auto& [seed, expected] :
       {std::pair{0u, kFallbackFrom0}, std::pair{0x12345678u, kFallbackFrom12345678}}) {
    script.counter = seed;
    Bytes buffer(8);
    FillFallbackRandom(buffer.data(), 8, kScripted);
    EXPECT_EQ(buffer, expected) << std::hex << seed;
    EXPECT_EQ(LcgSeed, 0xCAFEF00Du);
  }
}

TEST_F(FillSystemRandomTest, FallbackUsesTickCountWithoutACounter) {
  script.has_counter = false;
  script.counter = 0x12345678;
  script.ticks = 0;
  Bytes buffer(4);
  FillFallbackRandom(buffer.data(), 4, kScripted);
  EXPECT_EQ(buffer, Bytes(kFallbackFrom0.begin(), kFallbackFrom0.begin() + 4));
}

// Whatever fails, every byte is written, the result says whether the
// cryptographic source wrote them, a context that was acquired is released,
// and LcgSeed ends as it started.
TEST_F(FillSystemRandomTest, OutcomeOfEachFailure) {
  struct Case {
    const char* what;
    bool acquire_ok;
    bool generate_ok;
    bool delivered;
    Bytes bytes;
    int generates;
    int releases;
  };
  const Case cases[] = {
      {"a working source", true, true, true, Bytes(8, 0x5A), 1, 1},
      {"acquire fails", false, true, false, kFallbackFrom12345678, 0, 0},
      {"generate fails", true, false, false, kFallbackFrom12345678, 1, 1},
  };
  for (const Case& c : cases) {
    // Clears the call counts of the previous row; SetUp runs once per test, not once per row.
    script = {};
    script.acquire_ok = c.acquire_ok;
    script.generate_ok = c.generate_ok;
    script.counter = 0x12345678;
    // 0xEE occurs in no expected result, so a byte left unwritten would show.
    Bytes buffer(8, 0xEE);
    EXPECT_EQ(FillSystemRandom(buffer.data(), 8, kScripted), c.delivered) << c.what;
    EXPECT_EQ(buffer, c.bytes) << c.what;
    EXPECT_EQ(script.acquires, 1) << c.what;
    EXPECT_EQ(script.generates, c.generates) << c.what;
    EXPECT_EQ(script.releases, c.releases) << c.what;
    EXPECT_EQ(LcgSeed, 0xCAFEF00Du) << c.what;
  }
}

TEST_F(FillSystemRandomTest, TheWholeRequestIsOneGenerateCall) {
  Bytes buffer(2068);
  EXPECT_TRUE(FillSystemRandom(buffer.data(), 2068, kScripted));
  EXPECT_EQ(buffer, Bytes(2068, 0x5A));
  EXPECT_EQ(script.generates, 1);
}

TEST_F(FillSystemRandomTest, EmptyOrNegativeLengthWritesNothing) {
  // Failing the acquisition sends the length to the fallback's loop, and is why the result is
  // false.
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
  // Two independent random fills of 2068 bytes agree with a chance of 1 in 2^16544.
  EXPECT_NE(a, b);
  EXPECT_EQ(LcgSeed, 0xCAFEF00Du);
}

}  // namespace
}  // namespace ticketgen
