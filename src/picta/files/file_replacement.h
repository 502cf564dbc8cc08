// The one file-replacement helper under the files layer's names. It lives in core, so that the
// core file functions write through it as well.
#pragma once

#include <picta/core/file_replacement.h>

namespace picta {

using basalt::IsReadOnlyFile;
using basalt::ZoFileReplacement;

}  // namespace picta
