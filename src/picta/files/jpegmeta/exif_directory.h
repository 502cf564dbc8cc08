// The Exif walk: the block's header, its directories and the tags that locate the thumbnail.
#pragma once

#include <cstdint>
#include <span>

namespace picta {

// The Exif data of one section, from the start of its TIFF header, and what its walk may
// still examine.
struct ExifWalk {
  std::span<std::uint8_t> Data;
  // Entries of every directory, the GPS and maker-note ones included, that the walk may still
  // look at: a tiny block whose directories all point at themselves would otherwise branch
  // into more walks than any machine can finish.
  std::uint32_t EntriesLeft = 0;
  bool Exhausted = false;

  std::uint64_t Length() const { return Data.size(); }
  // Counts one entry; false, with a single warning, once the budget is spent.
  bool TakeEntry();
};

// Parses one Exif APP1 section (its two length bytes first); values it changes in place
// (trailing spaces of a UserComment) stay changed in the section.
void ExifProcessSegment(std::span<std::uint8_t> section);
void ExifProcessDirectory(ExifWalk& walk, std::uint64_t directory, int level);
void ReadExifGpsDirectory(ExifWalk& walk, std::uint64_t directory);
void ReadMakerNote(ExifWalk& walk, std::uint64_t value);
void ReadCanonMakerNoteDirectory(ExifWalk& walk, std::uint64_t directory);

}  // namespace picta
