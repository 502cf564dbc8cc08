// The per-file driver of the component's entries.
#pragma once

#include <string>

namespace picta {

// Reads the file (a normalised path) as the run settings say, writes its thumbnail out or cuts
// it off and rewrites the file; discards the sections at the end.
void JpegMetaProcessFile(const std::string& path);

}  // namespace picta
