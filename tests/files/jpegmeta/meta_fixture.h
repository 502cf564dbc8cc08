// Runs the component's reader on bytes and keeps what it said on the standard error stream.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <picta/files/jpegmeta/exif_directory.h>
#include <picta/files/jpegmeta/jpeg_meta_state.h>
#include <picta/files/jpegmeta/messages.h>
#include <picta/files/jpegmeta/sections.h>
#include "support/scratch_folder.h"

namespace picta::test {

class JpegMetaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    JpegSectionsReset();
    JpegMeta().ImageInfo = {};
    JpegMeta().CurrentFile.clear();
  }
  void TearDown() override { JpegSectionsDiscard(); }

  // Reads the bytes as a file in the mode; fatal_ tells whether a fatal error ended it.
  bool Load(const std::string& bytes, std::int32_t mode = JPEG_READ_METADATA | JPEG_READ_IMAGE) {
    const std::string path = scratch_.Write("in.jpg", bytes);
    JpegSectionsReset();
    JpegMeta().ImageInfo = {};
    ::testing::internal::CaptureStderr();
    bool read = false;
    fatal_ = false;
    try {
      read = JpegSectionsLoadFile(path, mode);
    } catch (const JpegMetaFatal&) {
      fatal_ = true;
    }
    messages_ = ::testing::internal::GetCapturedStderr();
    return read;
  }

  // Parses the contents of an APP1 section (what follows its marker) as the reader would.
  void ParseExif(const std::string& section) {
    exif_.assign(section.begin() + 2, section.end());
    ::testing::internal::CaptureStderr();
    ExifProcessSegment(exif_);
    messages_ = ::testing::internal::GetCapturedStderr();
  }

  const JpegMetaImageInfo& Info() const { return JpegMeta().ImageInfo; }

  std::vector<std::int32_t> Types() const {
    std::vector<std::int32_t> types;
    for (const JpegMetaSection& s : JpegMeta().Sections) types.push_back(s.Type);
    return types;
  }

  ScratchFolder scratch_;
  std::string messages_;
  bool fatal_ = false;
  std::vector<std::uint8_t> exif_;
};

}  // namespace picta::test
