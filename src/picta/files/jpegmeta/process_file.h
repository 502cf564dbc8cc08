// The per-file driver of the component's entries.
#pragma once

#include <string>

namespace picta {

// Reads the file (a normalised path) as the run settings say, then writes its thumbnail out or
// cuts it off and rewrites the file. The entry that runs it discards the sections afterwards.
void JpegMetaProcessFile(const std::string& path);

}  // namespace picta
