// OpenEXR files written through the library's RGBA interface as half-float RGBA with PIZ
// compression.
#include <IexBaseExc.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>

#include <memory>

#include <picta/core/file_handle.h>
#include <picta/core/native_file_name.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

// The library's output through our file handle, so that only a regular file is written and a
// failed write is seen, also one in the library's destructor, which swallows exceptions.
class HandleStream : public Imf::OStream {
 public:
  HandleStream(const char* name, basalt::ZoFileHandle& file) : Imf::OStream(name), file_(file) {}

  void write(const char c[], int n) override {
    if (n < 0 || !file_.Write(c, static_cast<std::uint32_t>(n))) {
      failed_ = true;
      throw Iex::IoExc("cannot write the file");
    }
  }
  std::uint64_t tellp() override { return file_.Tell(); }
  void seekp(std::uint64_t position) override { file_.Seek(position); }

  bool Failed() const { return failed_; }

 private:
  basalt::ZoFileHandle& file_;
  bool failed_ = false;
};

}  // namespace

bool ZoBitmap::SaveEXR(const char16_t* fileName) const {
  if (IsCompressed()) return false;
  std::unique_ptr<ZoBitmap> clone(Clone());
  if (!clone || !clone->IsValid()) return false;
  // Palettes have no road to HDR of their own.
  if (clone->PixelFormatDescriptor.Format == PIXEL_FORMAT_RGBA_PALETTISED &&
      !clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 32)) {
    return false;
  }
  if (!clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA_HDR, 64, 0, 1, 2, 3)) return false;
  const std::optional<std::string> path = basalt::ResolvedNativeFileName(fileName);
  basalt::ZoFileHandle file;
  if (!path || !file.OpenNative(path->c_str(), basalt::FILE_MODE_WRITE, false, 0)) return false;
  // No exception leaves the library: a file that cannot be written is false.
  try {
    HandleStream stream(path->c_str(), file);
    {
      const Imf::Header header(clone->Width, clone->Height, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f,
                               Imf::INCREASING_Y, Imf::PIZ_COMPRESSION);
      Imf::RgbaOutputFile output(stream, header, Imf::WRITE_RGBA, Imf::globalThreadCount());
      output.setFrameBuffer(reinterpret_cast<const Imf::Rgba*>(clone->Pixels), 1,
                            static_cast<std::size_t>(clone->Width));
      output.writePixels(clone->Height);
    }  // the table of line offsets is written as the output closes
    return !stream.Failed();
  } catch (...) {
    return false;
  }
}

}  // namespace picta
