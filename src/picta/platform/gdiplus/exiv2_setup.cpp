/*
 * Guards the XMP initialisation with a once flag, so racing first callers wait until it finishes.
 */
#include <picta/platform/gdiplus/exiv2_setup.h>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace gdiplus {

void SetUpExiv2() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

}  // namespace gdiplus
