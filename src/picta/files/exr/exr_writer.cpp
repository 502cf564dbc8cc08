// OpenEXR files written through the library's RGBA interface as half-float RGBA with PIZ
// compression.
#include <IexBaseExc.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>

#include <memory>

#include <picta/files/file_replacement.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

// The library's output into the new file, so that a failed write is seen, also one in the
// library's destructor, which swallows exceptions: the replacement remembers it.
class ReplacementStream : public Imf::OStream {
 public:
  explicit ReplacementStream(ZoFileReplacement& file) : Imf::OStream(file.Copy().c_str()), file_(file) {}

  void write(const char c[], int n) override {
    if (n < 0 || !file_.Write(c, static_cast<std::size_t>(n))) {
      file_.Fail();
      throw Iex::IoExc("cannot write the file");
    }
  }
  std::uint64_t tellp() override { return file_.Tell(); }
  void seekp(std::uint64_t position) override {
    if (!file_.Seek(position)) throw Iex::IoExc("cannot seek in the file");
  }

 private:
  ZoFileReplacement& file_;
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
  ZoFileReplacement file(fileName);
  if (!file.Open()) return false;
  // No exception leaves the library: a file that cannot be written is false.
  try {
    ReplacementStream stream(file);
    {
      const Imf::Header header(clone->Width, clone->Height, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f,
                               Imf::INCREASING_Y, Imf::PIZ_COMPRESSION);
      Imf::RgbaOutputFile output(stream, header, Imf::WRITE_RGBA, Imf::globalThreadCount());
      output.setFrameBuffer(reinterpret_cast<const Imf::Rgba*>(clone->Pixels), 1,
                            static_cast<std::size_t>(clone->Width));
      output.writePixels(clone->Height);
    }  // the table of line offsets is written as the output closes
    return file.Commit(false);
  } catch (...) {
    return false;
  }
}

}  // namespace picta
