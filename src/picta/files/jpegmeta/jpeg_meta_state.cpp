/*
 * Holds the component's single state and its lock, each built on first use.
 */
#include <picta/files/jpegmeta/jpeg_meta_state.h>

namespace picta {

JpegMetaState& JpegMeta() {
  static JpegMetaState state;
  return state;
}

basalt::ZoSpinLock& JpegMetaLockInstance() {
  static basalt::ZoSpinLock lock;
  return lock;
}

}  // namespace picta
