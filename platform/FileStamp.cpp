// The content hash of a file: the file read whole through the platform's file handle (on Windows
// shared for reading, writing and deleting), hashed eight bytes at a time.

#include "platform/FileStamp.h"

#include "platform/NativeFile.h"

#include <string>

namespace korvane {
namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
constexpr std::uint64_t kMixer = 0xBF58476D1CE4E5B9u;

std::uint64_t RotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// Spreads every bit of Value over the whole word.
std::uint64_t Avalanche(std::uint64_t value) {
  value ^= value >> 30;
  value *= kMixer;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBu;
  value ^= value >> 31;
  return value;
}

std::uint64_t LoadLittleEndian(const unsigned char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return word;
}

// Order-sensitive over whole words; the length goes in at the end, so that content that differs
// only by trailing zero bytes hashes differently.
std::uint64_t HashBytes(const std::string& content) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
  const std::size_t size = content.size();
  std::uint64_t hash = 0x243F6A8885A308D3u;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) hash = RotateLeft(hash ^ (LoadLittleEndian(bytes + at, 8) * kMultiplier), 29) * kMixer;
  if (at < size) hash = RotateLeft(hash ^ (LoadLittleEndian(bytes + at, size - at) * kMultiplier), 29) * kMixer;
  return Avalanche(hash ^ (static_cast<std::uint64_t>(size) * kMultiplier));
}

}  // namespace

bool HashFileContent(const std::string& Name, std::uint64_t& Hash) {
  TNativeFile file;
  if (Name.empty() || !file.Open(Name, TNativeFile::Access::Read)) return false;
  std::string content;
  const std::int64_t expected = file.Size();
  if (expected > 0) content.reserve(static_cast<std::size_t>(expected));
  // To the end as it is now, however the size changed since it was asked.
  char buffer[64 * 1024];
  for (;;) {
    const std::int64_t n = file.ReadAt(buffer, sizeof buffer, static_cast<std::int64_t>(content.size()));
    if (n < 0) return false;
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  Hash = HashBytes(content);
  return true;
}

}  // namespace korvane
