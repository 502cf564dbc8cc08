#include <picta/files/jpegmeta/exif_thumbnail.h>

#include <cstring>
#include <exception>

#include <picta/core/file_functions.h>
#include <picta/files/jpegmeta/jpeg_meta_state.h>
#include <picta/files/jpegmeta/messages.h>
#include <picta/files/jpegmeta/meta_files.h>
#include <picta/files/jpegmeta/process_file.h>
#include <picta/files/jpegmeta/sections.h>

namespace picta {
namespace {

// Linux takes paths of up to 4095 bytes (4096 with the terminating zero); a writer that carries
// the trimmed Exif block over must get it at every path it can save to.
constexpr std::size_t kMaxPath = 4096;

// Runs the driver on path under the lock with the settings; false after a fatal error.
bool RunEntry(const char* path, JpegMetaRunSettings settings) {
  basalt::ZoSpinLockGuard guard(JpegMetaLockInstance());
  JpegMetaState& state = JpegMeta();
  state.Settings = std::move(settings);
  state.CurrentFile.clear();
  bool finished = false;
  try {
    // The null test comes before strlen, and the fatal error throws, so the string below is not
    // built from a null path.
    if (path == nullptr || std::strlen(path) >= kMaxPath) JpegMetaFatalError("filename too long");
    std::string copy(path);
    JpegMetaNormalisePath(copy);
    JpegMetaProcessFile(copy);
    finished = true;
  } catch (const JpegMetaFatal&) {
  } catch (const std::exception&) {
    JpegMetaPrintFatal("Could not allocate memory");
  }
  // Reached after success and after either caught failure, with the lock still held, so the next
  // entry does not start with this file's sections.
  JpegSectionsDiscard();
  state.CurrentFile.clear();
  return finished;
}

}  // namespace

bool ExtractExifThumbnail(const char* path, const char* output) {
  if (output == nullptr) return false;
  JpegMetaRunSettings settings;
  // Copying the name can fail to allocate, and this happens outside RunEntry's own handlers.
  try {
    settings.ThumbnailOutput = output;
  } catch (const std::exception&) {
    return false;
  }
  return RunEntry(path, std::move(settings)) && basalt::FileExists(output);
}

std::int32_t RemoveExifThumbnailInPlace(const char* path) {
  RunEntry(path, {.Modify = true, .Trim = true, .ThumbnailOutput = std::nullopt});
  return 0;
}

std::optional<std::vector<std::uint8_t>> ExifBlockWithoutThumbnail(const char* path) {
  std::vector<std::uint8_t> block;
  // The driver fills block only after a thumbnail was cut, so a run that succeeds and leaves it
  // empty means there was nothing to change.
  if (!RunEntry(path, {.Modify = true, .Trim = true, .ThumbnailOutput = std::nullopt,
                       .TrimmedBlock = &block}) ||
      block.empty()) {
    return std::nullopt;
  }
  return block;
}

}  // namespace picta
