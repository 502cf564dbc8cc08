// Exiv2's process-wide set-up, done once for every road that opens images through Exiv2.
#pragma once

namespace gdiplus {

// Sets up Exiv2's XMP parser the first time it is called; it must be done before threads use
// Exiv2, and no other place does it. Later calls return at once. An exception from Exiv2
// passes on, and the next call tries again.
void SetUpExiv2();

}  // namespace gdiplus
