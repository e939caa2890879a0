// What a user sees, against stored digests: for a table of command lines,
// run from fixed seeds (--random-source), the file, standard output,
// standard error and the exit status of each, byte for byte. The digests
// were taken from the tool as it was before its run was rebuilt, so any
// change to a byte of any of these shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

#ifndef TICKETGEN_EMULATOR
#define TICKETGEN_EMULATOR ""
#endif

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FNV-1a, 64 bits.
std::uint64_t Digest(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

class OutputDigest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ticketgen-digest-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // A seed of every byte value: byte i is (i * 151 + 7) mod 256.
    std::string seed(4096, '\0');
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<char>((i * 151 + 7) & 255);
    std::ofstream(dir_ / "seed", std::ios::binary) << seed;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The digest of a run: its file (named f), standard output, standard
  // error and exit status, apart by '|'.
  std::uint64_t RunDigest(const std::string& arguments) {
    std::filesystem::remove(dir_ / "f");
    const std::string command = "cd '" + dir_.string() + "' && " TICKETGEN_EMULATOR " '" +
                                TICKETGEN_BINARY + "' " + arguments +
                                " </dev/null >stdout 2>stderr";
    const int status = std::system(command.c_str());
    const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
    return Digest(ReadAll(dir_ / "f") + "|" + ReadAll(dir_ / "stdout") + "|" +
                  ReadAll(dir_ / "stderr") + "|" + std::to_string(exit_status));
  }

  std::filesystem::path dir_;
};

TEST_F(OutputDigest, EveryFormWritesWhatItAlwaysWrote) {
  struct Case {
    const char* arguments;  // after --random-source=seed or =/dev/zero
    std::uint64_t digest;
  };
  const Case cases[] = {
#include "tests/output_digests.inc"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunDigest(c.arguments), c.digest) << c.arguments;
  }
}

}  // namespace
