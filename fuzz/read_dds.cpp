// DDS data from a memory block: as one bitmap through Read, then as a mipmap chain and as a
// collection, whose readers walk every level, face and slice.
#include <cstddef>
#include <cstdint>

#include <picta/core/memory_mapped_file.h>
#include "exercise.h"
#include <picta/files/dds/mipmap.h>
#include <picta/files/dds/mipmap_collection.h>

namespace {

void ExerciseChain(const picta::ZoMipmap& chain) {
  for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) picta::fuzz::Exercise(*chain.Bitmap(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto n = static_cast<std::uint32_t>(size);
  picta::ZoBitmap bitmap;
  bitmap.Read(data, n, picta::ZoBitmap::FILE_FORMAT_DDS, false);
  picta::fuzz::Exercise(bitmap);

  basalt::ZoMemoryMappedFile chain_file(data, n);
  picta::ZoMipmap chain;
  chain.LoadDDS(chain_file);
  ExerciseChain(chain);

  basalt::ZoMemoryMappedFile collection_file(data, n);
  picta::ZoMipmapCollection collection;
  collection.LoadDDS(collection_file);
  for (std::int32_t i = 0; i < collection.NumMipmaps(); ++i) ExerciseChain(*collection.Mipmap(i));
  return 0;
}
