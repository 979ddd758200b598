#pragma once
// RIFF WAV files for recorded PCM audio.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace qor {

struct TqorWaveFormat {
  std::uint32_t SampleRate = 16000;
  std::uint16_t Channels = 1;
  std::uint16_t BitsPerSample = 16;

  std::uint16_t BlockAlign() const { return static_cast<std::uint16_t>(Channels * (BitsPerSample / 8)); }
  std::uint32_t ByteRate() const { return SampleRate * BlockAlign(); }
};

// The largest PCM data chunk a RIFF file can describe (its size fields are 32-bit).
inline constexpr std::uint64_t cMaxWaveDataBytes = 0xFFFFFFFFull - 36;

// The 44-byte header of a canonical PCM WAV file with aDataBytes bytes of samples following it.
std::string WaveHeader(const TqorWaveFormat& aFormat, std::uint32_t aDataBytes);

// Writes header and little-endian samples to aFileName, replacing the content of an existing
// file. The path must not be a symbolic link, and an existing file must be a regular file of the
// current user with no other hard link; the file ends up readable and writable by its owner only.
// A file that was partly written when writing failed is removed. Fails with std::system_error.
void SaveWaveFile(const std::string& aFileName, const TqorWaveFormat& aFormat, std::span<const char> aData);

}  // namespace qor
