/*
 * Keeps the section list in the record that JpegMeta() shares: empties it, grows its storage
 * before an append would overfill it, and looks sections up by marker.
 */
#include <picta/files/jpegmeta/sections.h>

#include <exception>

#include <picta/files/jpegmeta/messages.h>

namespace picta {

void JpegSectionsReset() {
  JpegMetaState& state = JpegMeta();
  state.Sections.clear();
  state.HaveAll = false;
  JpegSectionsEnsureCapacity();
}

void JpegSectionsDiscard() {
  JpegMetaState& state = JpegMeta();
  state.Sections.clear();
  state.ImageInfo = {};
  state.HaveAll = false;
}

void JpegSectionsEnsureCapacity() {
  std::vector<JpegMetaSection>& sections = JpegMeta().Sections;
  const std::size_t capacity = sections.capacity();
  if (sections.size() < capacity) return;
  try {
    // Capacities run 5, 7, 10, 15 when reserve gives just what is asked. Growing moves the
    // elements, so pointers from JpegSectionFind go stale.
    sections.reserve(capacity == 0 ? 5 : capacity + capacity / 2);
  } catch (const std::exception&) {
    JpegMetaFatalError("could not allocate data for entire image");
  }
}

JpegMetaSection* JpegSectionFind(std::int32_t type) {
  for (JpegMetaSection& section : JpegMeta().Sections) {
    if (section.Type == type) return &section;
  }
  return nullptr;
}

}  // namespace picta
