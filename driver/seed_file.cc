// The seed's fill, read and save, and the check that its file is not the
// ticket file.
#include "driver/seed_file.h"

#include <array>
#include <cstdint>

#include "CryptAPI2/crypt_api2.h"
#include "driver/quote.h"
#include "hash/seed_text.h"
#include "platform/platform.h"

namespace ticketgen {
namespace {

// Reads a seed's bytes from the file `name`, or says why it cannot.
std::optional<std::string> ReadSeed(const std::string& name,
                                    std::array<std::uint8_t, kIsaacSeedBytes>& seed) {
  platform::TFileHandle handle{};
  if (const int error = platform::OpenInputFile(name, &handle)) {
    return "cannot open the random source " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  std::size_t filled = 0;
  int error = 0;
  while (filled < seed.size()) {
    std::size_t got = 0;
    error = platform::ReadSome(handle, reinterpret_cast<char*>(seed.data()) + filled,
                               seed.size() - filled, &got);
    if (error != 0 || got == 0) break;
    filled += got;
  }
  (void)platform::CloseFile(handle);
  if (error != 0) {
    return "cannot read the random source " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  if (filled < seed.size()) {
    return "the random source " + Quoted(name) + " holds " + std::to_string(filled) +
           " bytes, fewer than the " + std::to_string(seed.size()) + " a seed takes";
  }
  return std::nullopt;
}

// Writes a seed's bytes to the new file `name`, or says why it cannot.
std::optional<std::string> SaveSeed(const std::string& name,
                                    const std::array<std::uint8_t, kIsaacSeedBytes>& seed) {
  platform::TFileHandle handle{};
  if (const int error = platform::CreateNewPrivateFile(name, &handle)) {
    return "cannot create the seed file " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  int error = platform::WriteAll(handle, reinterpret_cast<const char*>(seed.data()), seed.size());
  const int closed = platform::CloseFile(handle);
  if (error == 0) error = closed;
  if (error == 0) return std::nullopt;
  // A seed cut short repeats no run: it goes, so that nothing is written.
  (void)platform::RemoveFile(name);
  return "cannot write the seed file " + Quoted(name) + ": " + platform::ErrorText(error);
}

}  // namespace

std::optional<std::string> Seed(const TCommand& command, TIsaacState& state) {
  if (command.RandomSource) {
    std::array<std::uint8_t, kIsaacSeedBytes> seed{};
    if (auto refusal = ReadSeed(*command.RandomSource, seed)) return refusal;
    IsaacSeedFromBytes(state, seed);
    return std::nullopt;
  }
  if (command.SaveSeed || command.SeedText) {
    // Written as --random-source reads it, and read back the same way.
    std::array<std::uint8_t, kIsaacSeedBytes> seed{};
    if (command.SeedText) {
      SeedFromText(*command.SeedText, seed);
    } else if (!FillSystemRandom(seed.data(), static_cast<std::int32_t>(seed.size()))) {
      return "the system's cryptographic random source failed";
    }
    if (command.SaveSeed) {
      if (auto refusal = SaveSeed(*command.SaveSeed, seed)) return refusal;
    }
    IsaacSeedFromBytes(state, seed);
    return std::nullopt;
  }
  if (!IsaacSeedFromSystem(state)) return "the system's cryptographic random source failed";
  return std::nullopt;
}

std::optional<std::string> SeedInTheTicketFile(const TCommand& command) {
  const std::optional<std::string>& seed =
      command.SaveSeed ? command.SaveSeed : command.RandomSource;
  if (!seed) return std::nullopt;
  const std::string& file = command.Run.FileName;
  if (file == "-" ? !platform::IsStandardOutputFile(*seed) : !platform::IsSameFile(*seed, file)) {
    return std::nullopt;
  }
  return std::string(command.SaveSeed ? "the seed file " : "the random source ") + Quoted(*seed) +
         " and the ticket file " + Quoted(file) + (file == "-" ? " (standard output)" : "") +
         " are one file: the tickets would overwrite the seed";
}

}  // namespace ticketgen
