/*
 * Finds the formats that may handle a file name by matching its extension, with ASCII case
 * ignored, against a sorted table. An extension can have several rows, and a caller reaches them
 * by raising an index until nothing matches. A null or overlong name becomes an empty view, which
 * has no extension and so no match. A second list, with one entry for each distinct extension,
 * serves enumeration by index.
 */
#include <picta/files/file_format_table.h>

#include <algorithm>
#include <vector>

namespace picta {
namespace {

using Support = ZoBitmap::ZoFileFormatSupport;

// The value-initialised row supplies the zero after the extension, so the text must be shorter
// than the array; the copy does not check.
Support Row(std::u16string_view extension, ZoBitmap::ZoFileFormat format, bool canSave,
            bool hdr) {
  Support row{};
  std::copy(extension.begin(), extension.end(), row.extension);
  row.format = format;
  row.canOpen = true;
  row.canSave = canSave;
  row.isHighDynamicRange = hdr;
  return row;
}

struct Table {
  std::vector<Support> rows;
  // Points into rows, which must not grow, be reordered or be copied away once this is filled.
  std::vector<const Support*> distinct;

  Table() {
    rows = {Row(u"bmp", ZoBitmap::FILE_FORMAT_BMP, true, false),
            Row(u"dds", ZoBitmap::FILE_FORMAT_DDS, true, true),
            Row(u"exr", ZoBitmap::FILE_FORMAT_EXR, true, true),
            Row(u"jpg", ZoBitmap::FILE_FORMAT_JPG, true, false),
            Row(u"jpeg", ZoBitmap::FILE_FORMAT_JPG, true, false),
            Row(u"gif", ZoBitmap::FILE_FORMAT_GIF, false, false),
            Row(u"png", ZoBitmap::FILE_FORMAT_PNG, true, false)};
    for (std::u16string_view raw : {u"3fr", u"arw", u"cr2", u"crw", u"dcr", u"dng", u"kdc",
                                    u"mrw", u"nef", u"nrw", u"orf", u"raf", u"raw", u"rw2",
                                    u"sr2", u"tif", u"tiff"}) {
      rows.push_back(Row(raw, ZoBitmap::FILE_FORMAT_RAW, false, false));
    }
    rows.push_back(Row(u"tif", ZoBitmap::FILE_FORMAT_TIF, true, false));
    rows.push_back(Row(u"tiff", ZoBitmap::FILE_FORMAT_TIF, true, false));
    rows.push_back(Row(u"tga", ZoBitmap::FILE_FORMAT_TGA, true, false));
    // Stable, so that camera RAW stays before TIFF for tif and tiff.
    std::stable_sort(rows.begin(), rows.end(), [](const Support& a, const Support& b) {
      return std::u16string_view(a.extension) < std::u16string_view(b.extension);
    });
    // Sorting has made equal extensions neighbours, so comparing with the last entry is enough.
    // The 27 rows give 25 entries, as tif and tiff occur twice.
    for (const Support& row : rows) {
      if (distinct.empty() ||
          std::u16string_view(distinct.back()->extension) != std::u16string_view(row.extension)) {
        distinct.push_back(&row);
      }
    }
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool SameExtension(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// The index-th row, in table order, whose extension matches the name's; null when none.
const Support* NthMatch(const char16_t* fileName, std::uint32_t index) {
  const std::u16string_view extension = FileExtension(BoundedFileName(fileName));
  if (extension.empty()) return nullptr;
  for (const Support& row : FileFormatTable()) {
    // The index drops only on a match. For tif and index 1, the RAW row compares 1 and leaves 0,
    // then the TIFF row compares 0 and is returned.
    if (SameExtension(row.extension, extension) && index-- == 0) return &row;
  }
  return nullptr;
}

}  // namespace

std::u16string_view FileExtension(std::u16string_view fileName) {
  const std::size_t dot = fileName.rfind(u'.');
  // A dot at position 0 starts a name such as .exr and not an extension. The search covers folders
  // too: a.b/c yields b/c, which matches no row.
  if (dot == std::u16string_view::npos || dot == 0) return {};
  return fileName.substr(dot + 1);
}

std::span<const ZoBitmap::ZoFileFormatSupport> FileFormatTable() { return TheTable().rows; }

std::u16string_view BoundedFileName(const char16_t* fileName) {
  if (fileName == nullptr) return {};
  std::size_t n = 0;
  while (fileName[n] != 0) {
    // Stops before reading past kMaxFileNameLength characters, so a longer or unterminated buffer
    // is not followed further.
    if (++n >= ZoBitmap::kMaxFileNameLength) return {};
  }
  return {fileName, n};
}

ZoBitmap::ZoFileFormat ZoBitmap::FileFormat(const char16_t* fileName, std::uint32_t index) {
  const Support* row = NthMatch(fileName, index);
  return row != nullptr ? row->format : FILE_FORMAT_UNKNOWN;
}

// The first match is enough, since Row sets canOpen for every row.
bool ZoBitmap::CanOpen(const char16_t* fileName) {
  const Support* row = NthMatch(fileName, 0);
  return row != nullptr && row->canOpen;
}

// Looks at every match: the first row for tif is RAW, which cannot be saved, but the second is
// TIFF, which can.
bool ZoBitmap::CanSave(const char16_t* fileName) {
  for (std::uint32_t i = 0; const Support* row = NthMatch(fileName, i); ++i) {
    if (row->canSave) return true;
  }
  return false;
}

bool ZoBitmap::IsHighDynamicRange(const char16_t* fileName) {
  const Support* row = NthMatch(fileName, 0);
  return row != nullptr && row->isHighDynamicRange;
}

std::int32_t ZoBitmap::NumSupportedFormats() {
  return static_cast<std::int32_t>(TheTable().distinct.size());
}

// The index counts all distinct extensions, also when forSaving is set, so one that cannot be
// saved, such as gif, gives an empty string in its place and the caller must skip it. The returned
// text lives in the static table.
const char16_t* ZoBitmap::SupportedFormat(std::int32_t index, bool forSaving) {
  const Table& table = TheTable();
  if (index < 0 || static_cast<std::size_t>(index) >= table.distinct.size()) return u"";
  const std::u16string_view wanted = table.distinct[static_cast<std::size_t>(index)]->extension;
  for (const Support& row : table.rows) {
    if (std::u16string_view(row.extension) == wanted && (!forSaving || row.canSave)) {
      return row.extension;
    }
  }
  return u"";
}

}  // namespace picta
