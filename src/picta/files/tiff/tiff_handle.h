// libtiff handles whose error and warning messages are dropped instead of printed.
#pragma once

#include <tiffio.h>

#include <cstdarg>

namespace picta {

int DropTiffMessage(TIFF*, void*, const char*, const char*, va_list);

// open(options) with handlers on the new handle that drop libtiff's messages.
template <class Open>
TIFF* OpenQuietly(Open open) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, DropTiffMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, DropTiffMessage, nullptr);
  TIFF* tiff = open(options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

}  // namespace picta
