/*
 * Streams libjpeg's output through one reusable buffer into a file replacement: each full buffer
 * is written and handed back empty, and the end of compression writes the partly filled one.
 * Nothing here opens or commits the file.
 */
#include <picta/files/jpeg/replacement_destination.h>

#include <jerror.h>

namespace picta {
namespace {

ReplacementDestination& DestinationOf(j_compress_ptr cinfo) {
  return *reinterpret_cast<ReplacementDestination*>(cinfo->dest);
}

void StartBuffer(ReplacementDestination& d) {
  d.Manager.next_output_byte = d.Buffer;
  d.Manager.free_in_buffer = d.BufferBytes;
}

void InitDestination(j_compress_ptr cinfo) { StartBuffer(DestinationOf(cinfo)); }

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  ReplacementDestination& d = DestinationOf(cinfo);
  // libjpeg calls this with the buffer full, without keeping free_in_buffer current, so the whole
  // buffer is written whatever that count says.
  if (!d.File->Write(d.Buffer, d.BufferBytes)) ERREXIT(cinfo, JERR_FILE_WRITE);
  StartBuffer(d);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  ReplacementDestination& d = DestinationOf(cinfo);
  // With 65536 bytes of buffer and 65000 still free, 536 are written.
  if (!d.File->Write(d.Buffer, d.BufferBytes - d.Manager.free_in_buffer)) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
}

}  // namespace

void UseReplacementDestination(j_compress_ptr cinfo, ReplacementDestination& destination) {
  destination.Manager.init_destination = InitDestination;
  destination.Manager.empty_output_buffer = EmptyOutputBuffer;
  destination.Manager.term_destination = TermDestination;
  cinfo->dest = &destination.Manager;
}

}  // namespace picta
