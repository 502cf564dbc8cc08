/// @file
/// Colour transforms between two profiles over 32-bit B,G,R,A pixels; the fourth byte is left
/// alone.
#pragma once

#include <cstdint>
#include <memory>

#include <picta/platform/icm/profile.h>

namespace icm {

/// Deletes a transform: the deleter of Transform.
struct DeleteTransform {
  /// Deletes transform, which is not null.
  void operator()(void* transform) const;
};
/// An open LittleCMS transform; null when not created. Deleted when it goes out of scope.
using Transform = std::unique_ptr<void, DeleteTransform>;

/// Perceptual intent; highQuality asks for the finer precalculated table. Null when either
/// profile is null or the transform cannot be made.
Transform CreateTransform(const Profile& input, const Profile& output, bool highQuality);

/// Converts width x height pixels in place, rows stride bytes apart. The caller passes a valid
/// block; width and height are positive and stride is at least width * 4. A null transform
/// leaves the pixels as they are.
void TranslateBits(const Transform& transform, std::uint8_t* bits, std::uint32_t width,
                   std::uint32_t height, std::uint32_t stride);

}  // namespace icm
