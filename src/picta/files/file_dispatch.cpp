// Load, Save and Read: the format table's candidates, tried in order.
#include <algorithm>

#include <picta/core/memory_mapped_file.h>
#include <picta/core/storage_mapped_file.h>
#include <picta/files/file_format_table.h>

namespace picta {
namespace {

// A copy of the caller's name, refused at kMaxFileNameLength characters or more.
struct NameBuffer {
  // Zeroed in full and filled with fewer than kMaxFileNameLength characters, so the copy always
  // ends in a null.
  char16_t text[ZoBitmap::kMaxFileNameLength] = {};
  bool ok = false;

  explicit NameBuffer(const char16_t* fileName) {
    const std::u16string_view name = BoundedFileName(fileName);
    // Null, empty and overlong names all arrive here as an empty view, so one flag refuses all
    // three.
    ok = !name.empty();
    std::copy(name.begin(), name.end(), text);
  }
};

// quality, from 0 to 1, x 100 in double, truncated.
std::int32_t PercentQuality(float quality) {
  // Needs the range check in Save, which keeps the cast from overflowing. 0.75f gives 75, but
  // 0.29f is stored slightly below 0.29 and gives 28.
  return static_cast<std::int32_t>(static_cast<double>(quality) * 100.0);
}

}  // namespace

bool ZoBitmap::Load(const char16_t* fileName, bool thumbnail) {
  // The old picture goes before the name is checked, so a refused name leaves the bitmap empty
  // too.
  Destroy();
  const NameBuffer name(fileName);
  if (!name.ok) return false;
  try {
    // No bound of its own: the loop ends at the first loader that succeeds or when FileFormat
    // answers FILE_FORMAT_UNKNOWN, so that value has to follow the last candidate.
    for (std::uint32_t i = 0;; ++i) {
      bool loaded = false;
      switch (FileFormat(name.text, i)) {
        case FILE_FORMAT_UNKNOWN:
          return false;
        case FILE_FORMAT_TGA: {
          // Local to the case, so the file object is destroyed before another candidate opens the
          // same name.
          basalt::ZoStorageMappedFile file(name.text);
          loaded = file.IsOpen() && LoadTGA(file, thumbnail);
          break;
        }
        case FILE_FORMAT_DDS: {
          basalt::ZoStorageMappedFile file(name.text);
          loaded = file.IsOpen() && LoadDDS(file, thumbnail);
          break;
        }
        case FILE_FORMAT_JPG:
          // Only thumbnails take the JPEG loader; full pictures share the decoder path of BMP, GIF
          // and PNG.
          loaded = thumbnail ? LoadJPEG(name.text, thumbnail) : LoadGdiplus(name.text, thumbnail);
          break;
        case FILE_FORMAT_BMP:
        case FILE_FORMAT_GIF:
        case FILE_FORMAT_PNG:
          loaded = LoadGdiplus(name.text, thumbnail);
          break;
        case FILE_FORMAT_EXR:
          loaded = LoadEXR(name.text, thumbnail);
          break;
        case FILE_FORMAT_RAW:
          loaded = LoadRAW(name.text, thumbnail);
          break;
        case FILE_FORMAT_TIF:
          loaded = LoadTIFF(name.text, thumbnail);
          break;
        default:
          break;
      }
      if (loaded) return true;
    }
  } catch (...) {
    // A loader that throws ends the whole search, while one that returns false passes the turn to
    // the next candidate.
    Destroy();
    return false;
  }
}

bool ZoBitmap::Save(const char16_t* fileName, float quality, ZoFileFormat format,
                    bool preserveEXIF) const {
  // A quality outside 0 to 1 (a percentage, say) is a caller's mistake that no writer should
  // turn into a file; NaN fails the test as well.
  if (!(quality >= 0.0f && quality <= 1.0f)) return false;
  const NameBuffer name(fileName);
  if (!name.ok) return false;
  // Taken before the loop, which overwrites format with each candidate.
  const bool by_extension = format == FILE_FORMAT_UNKNOWN;
  for (std::uint32_t k = 0;; ++k) {
    if (by_extension) format = FileFormat(name.text, k);
    bool saved = false;
    switch (format) {
      case FILE_FORMAT_TGA:
        saved = SaveTGA(name.text);
        break;
      case FILE_FORMAT_BMP:
        saved = SaveBMP(name.text);
        break;
      case FILE_FORMAT_PNG:
        saved = SavePNG(name.text);
        break;
      case FILE_FORMAT_EXR:
        saved = SaveEXR(name.text);
        break;
      case FILE_FORMAT_TIF:
        saved = SaveTIFF(name.text);
        break;
      case FILE_FORMAT_DDS:
        saved = SaveDDS(name.text);
        break;
      case FILE_FORMAT_JPG:
        // The one writer that receives the quality, though the range check above holds for every
        // format.
        saved = SaveJPEG(name.text, PercentQuality(quality), preserveEXIF);
        break;
      default:
        break;
    }
    // A format given by the caller gets one attempt, whatever its result. By extension, a failure
    // at k = 0 leads to candidate 1, and so on until FILE_FORMAT_UNKNOWN, where saved is still
    // false.
    if (!by_extension || saved || format == FILE_FORMAT_UNKNOWN) return saved;
  }
}

bool ZoBitmap::Read(const std::uint8_t* data, std::uint32_t size, ZoFileFormat format,
                    bool thumbnail) {
  Destroy();
  if (data == nullptr) return false;
  basalt::ZoMemoryMappedFile file(data, size);
  try {
    switch (format) {
      case FILE_FORMAT_TGA:
        return LoadTGA(file, thumbnail);
      case FILE_FORMAT_BMP:
        return LoadBMP(file, thumbnail);
      case FILE_FORMAT_DDS:
        return LoadDDS(file, thumbnail);
      // With no name there are no candidates to try: any other format fails, and the bitmap has
      // already been emptied.
      default:
        return false;
    }
  } catch (...) {
    Destroy();
    return false;
  }
}

}  // namespace picta
