/*
 * Makes LittleCMS transforms between two profiles and runs them over pixel rows. The Transform
 * returned by CreateTransform owns the handle, which DeleteTransform releases.
 */
#include <picta/platform/icm/transform.h>

#include <lcms2.h>

namespace icm {

void DeleteTransform::operator()(void* transform) const { cmsDeleteTransform(transform); }

Transform CreateTransform(const Profile& input, const Profile& output, bool highQuality) {
  if (!input || !output) return nullptr;
  // Without cmsFLAGS_COPY_ALPHA an in-place transform never writes the fourth byte.
  return Transform(cmsCreateTransform(input.get(), TYPE_BGRA_8, output.get(), TYPE_BGRA_8,
                                      INTENT_PERCEPTUAL, highQuality ? cmsFLAGS_HIGHRESPRECALC : 0));
}

void TranslateBits(const Transform& transform, std::uint8_t* bits, std::uint32_t width,
                   std::uint32_t height, std::uint32_t stride) {
  // A null result of CreateTransform may be passed straight in: the pixels then stay unconverted.
  if (!transform) return;
  // Source and destination share one buffer, hence the equal strides; the zeros are plane sizes,
  // which interleaved pixels do not use.
  cmsDoTransformLineStride(transform.get(), bits, bits, width, height, stride, stride, 0, 0);
}

}  // namespace icm
