// Tests of SHA-256 (the standard's vectors, sha256sum at every length up to
// a few blocks) and of the seed of --seed-text against Python's hashlib.
#include "hash/sha256.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "hash/seed_text.h"

namespace ticketgen {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string HexSha256(const std::string& message) { return Hex(Sha256(message)); }

// The examples of the standard (FIPS 180-4's example document for
// SHA-256: one block, two blocks, a million a's) and two more that sha256sum
// gives: the empty message and the 896-bit message of its SHA-512 example.
TEST(Sha256, PublishedTestVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexSha256(c.message), c.digest) << c.message.size();
}

// Every length from 0 to 200 bytes, so every way the padding falls (55, 56,
// 63 and 64 bytes left among them), with bytes of every high bit: the
// digests of the first n bytes of (7i + 3) mod 256, each as sha256sum
// prints it, and then the digest of those 201 lines of hexadecimal, joined
// without line ends. From sha256sum:
//   for n in $(seq 0 200); do head -c $n pattern | sha256sum | cut -c1-64; done | tr -d '\n' |
//   sha256sum
TEST(Sha256, AgreesWithSha256sumAtEveryLength) {
  std::string pattern;
  for (unsigned i = 0; i < 200; ++i) pattern += static_cast<char>((i * 7 + 3) & 255);
  std::string digests;
  for (std::size_t n = 0; n <= pattern.size(); ++n) digests += HexSha256(pattern.substr(0, n));
  EXPECT_EQ(digests.substr(55 * 64, 64),
            "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b");
  EXPECT_EQ(digests.substr(56 * 64, 64),
            "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27");
  EXPECT_EQ(digests.substr(64 * 64, 64),
            "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241");
  EXPECT_EQ(HexSha256(digests), "530566f39d545b371e5360fbfe251c0da6410ba297e67392dfaec0cb575d67ed");
}

// The seed of a text, against Python's hashlib following the manual:
//   b"".join(hashlib.sha256(b"ticketgen --seed-text" + i.to_bytes(4, "big")
//                           + text).digest() for i in range(65))[:2068]
// Its first bytes, its last (cut from the 65th block), and the digest of
// all 2068; for a text of one block, one of several, and UTF-8.
TEST(SeedFromText, AgreesWithHashlib) {
  struct Case {
    std::string text;
    const char* first;
    const char* last;
    const char* digest;
  };
  const Case cases[] = {
      {"abc", "2da3b3861a6cb265", "7b068994",
       "c696bb99879295fd871d2188b10fcf24acf5daeb83e82ace54367a23c7670b67"},
      {std::string(200, 'x'), "888fcb9c66312c61", "de1af172",
       "c3fad1d550b0ed33811bc997db20d91c64f807a906726bfcb659f16f4db26aa1"},
      {"\u03A9\u03BC\u03AD\u03B3\u03B1 \U0001F3B2", "f87d2f9d070391b0", "02773232",
       "04dcc1da5e7dae2a7cee1f1197551cd120576b6c4c413aed63a393f420a0d2a8"},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 2068> seed{};
    SeedFromText(c.text, seed);
    EXPECT_EQ(Hex(std::span(seed).first(8)), c.first) << c.text;
    EXPECT_EQ(Hex(std::span(seed).last(4)), c.last) << c.text;
    EXPECT_EQ(HexSha256(std::string(seed.begin(), seed.end())), c.digest) << c.text;
  }
}

// A seed shorter than a block, or not a whole number of blocks, is the
// start of the longer one: the blocks do not depend on the length asked.
TEST(SeedFromText, ShorterSeedsArePrefixes) {
  std::array<std::uint8_t, 100> whole{};
  SeedFromText("abc", whole);
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{32}, std::size_t{33}}) {
    std::array<std::uint8_t, 100> part{};
    SeedFromText("abc", std::span(part).first(size));
    EXPECT_TRUE(
        std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(size), whole.begin()))
        << size;
    EXPECT_TRUE(std::all_of(part.begin() + static_cast<std::ptrdiff_t>(size), part.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << size;
  }
}

}  // namespace
}  // namespace ticketgen
