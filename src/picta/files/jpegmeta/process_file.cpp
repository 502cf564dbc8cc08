/*
 * Takes one file through loading, optional thumbnail export and optional thumbnail removal, all on
 * the shared JpegMeta() state, so the lock must be held and Settings filled in beforehand. Removal
 * edits the section list in memory; the result then replaces the file or, when TrimmedBlock is
 * set, goes to the caller's vector.
 */
#include <picta/files/jpegmeta/process_file.h>

#include <optional>

#include <picta/core/file_replacement.h>
#include <picta/files/jpegmeta/messages.h>
#include <picta/files/jpegmeta/meta_files.h>
#include <picta/files/jpegmeta/sections.h>
#include <picta/files/jpegmeta/thumbnail.h>
#include <picta/platform/os/file_system.h>

namespace picta {
namespace {

// The rewritten file replaces the old one only once it is complete, with the old file's
// permission bits and modification time.
void WriteBack(const std::string& path, const std::string& nativePath) {
  JpegMetaReport(stdout, "Modified: %s\n", path.c_str());
  basalt::ZoFileReplacement replacement(nativePath);
  JpegSectionsWriteFile(replacement);
  if (!replacement.Commit(true))
    JpegMetaFatalError("Could not replace the file with its rewritten copy");
}

}  // namespace

void JpegMetaProcessFile(const std::string& path) {
  JpegMetaState& state = JpegMeta();
  state.CurrentFile = path;
  JpegSectionsReset();
  state.ImageInfo = {};
  const std::optional<std::string> native = JpegMetaNativePath(path);
  const std::optional<os::FileStatus> status =
      native ? os::StatusOfFile(native->c_str()) : std::nullopt;
  if (!status) JpegMetaFatalError("No such file");
  const JpegMetaRunSettings& settings = state.Settings;
  if (settings.Modify && basalt::IsReadOnlyFile(*native)) {
    JpegMetaReport(stdout, "Skipping readonly file '%s'\n", path.c_str());
    return;
  }
  // The image data is needed for a rewrite, since JpegSectionsWriteFile refuses a list that was
  // not read whole.
  const std::int32_t mode = JPEG_READ_METADATA | (settings.Modify ? JPEG_READ_IMAGE : 0);
  if (!JpegSectionsLoadFile(path, mode)) return;
  // Export comes before the trim, which zeroes ThumbnailSize and cuts these bytes away.
  if (settings.ThumbnailOutput && ExifThumbnailSaveToFile(*settings.ThumbnailOutput)) {
    JpegMetaReport(stdout, "Created: '%s'\n", settings.ThumbnailOutput->c_str());
  }
  if (!settings.Trim || !ExifThumbnailReplace()) return;
  if (settings.TrimmedBlock == nullptr) {
    WriteBack(path, *native);
    return;
  }
  // Reported as the rewrite is: the caller's new file is where the change lands.
  JpegMetaReport(stdout, "Modified: %s\n", path.c_str());
  const JpegMetaSection* exif = JpegSectionFind(JPEG_MARKER_APP1);
  // exif cannot be null: ExifThumbnailReplace returned true only after finding this same section.
  // A 110-byte section yields 108 bytes here.
  settings.TrimmedBlock->assign(exif->Data.begin() + 2, exif->Data.end());
}

}  // namespace picta
