/*
 * Turns libjpeg's fatal errors into jumps to the setjmp point of the caller.
 */
#include <picta/files/jpeg/jpeg_error.h>

namespace picta {

void JpegErrorExit(j_common_ptr common) {
  (*common->err->output_message)(common);
  // Manager is the first member, so its address is also that of the whole object.
  std::longjmp(reinterpret_cast<JpegErrorManager*>(common->err)->Jump, 1);
}

void UseJumpingErrors(j_common_ptr common, JpegErrorManager& error) {
  common->err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegErrorExit;
}

}  // namespace picta
