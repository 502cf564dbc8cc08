/*
 * Bounds the work spent on multi-scan files by checking the scan number each time libjpeg reports
 * progress.
 */
#include <picta/files/jpeg/scan_limit.h>

#include <picta/platform/gdiplus/jpeg_limits.h>

namespace picta {
namespace {

void StopAfterTooManyScans(j_common_ptr common) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(common);
  if (decompress->input_scan_number > gdiplus::detail::kMaxJpegScans) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(common->err)->Jump, 1);
  }
}

}  // namespace

void LimitScans(j_decompress_ptr cinfo, jpeg_progress_mgr& progress) {
  // cinfo keeps just the address, so progress must live as long as the decoding that uses it.
  progress = jpeg_progress_mgr{};
  progress.progress_monitor = StopAfterTooManyScans;
  cinfo->progress = &progress;
}

}  // namespace picta
