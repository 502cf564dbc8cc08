// OpenEXR files written as half-float RGBA with PIZ compression, the channels the library's
// RGBA interface writes.
#include <IexBaseExc.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>

#include <cstddef>
#include <memory>

#include <picta/files/exr/exr_threads.h>
#include <picta/core/file_replacement.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

// The library's output into the new file, so that a failed write is seen, also one in the
// library's destructor, which swallows exceptions: the replacement remembers it.
class ReplacementStream : public Imf::OStream {
 public:
  explicit ReplacementStream(basalt::ZoFileReplacement& file)
      : Imf::OStream(file.Copy().c_str()), file_(file) {}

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
  basalt::ZoFileReplacement& file_;
};

// Half floats in every channel: the library takes the pixels where they are, whatever the
// order of the channels within a pixel.
bool WritesDirectly(const ZoBitmap& bitmap) {
  const ZoBitmap::ZoPixelFormatDescriptor& d = bitmap.PixelFormatDescriptor;
  return d.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR && d.BitsPerPixel == 64;
}

void Write(const ZoBitmap& bitmap, Imf::OStream& stream) {
  Imf::Header header(bitmap.Width, bitmap.Height, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f,
                     Imf::INCREASING_Y, Imf::PIZ_COMPRESSION);
  const ZoBitmap::ZoPixelFormatDescriptor& d = bitmap.PixelFormatDescriptor;
  const struct {
    const char* name;
    std::uint32_t index;
  } channels[] = {{"R", d.RedMask}, {"G", d.GreenMask}, {"B", d.BlueMask}, {"A", d.AlphaMask}};
  constexpr std::size_t kPixelBytes = 8, kHalfBytes = 2;
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width) * kPixelBytes;
  Imf::FrameBuffer frame;
  char* const pixels = reinterpret_cast<char*>(bitmap.Pixels);
  for (const auto& channel : channels) {
    header.channels().insert(channel.name, Imf::Channel(Imf::HALF));
    frame.insert(channel.name, Imf::Slice(Imf::HALF, pixels + channel.index * kHalfBytes,
                                          kPixelBytes, rowBytes));
  }
  // PIZ packs 32 lines to a chunk.
  constexpr std::uint64_t kChunkLines = 32;
  const auto height = static_cast<std::uint64_t>(bitmap.Height);
  const ExrLayout layout{(height + kChunkLines - 1) / kChunkLines, rowBytes * kChunkLines,
                         rowBytes * height};
  ExrThreads threads(layout);
  Imf::OutputFile output(stream, header, threads.FileThreads());
  output.setFrameBuffer(frame);
  output.writePixels(bitmap.Height);
}  // the table of line offsets is written as the output closes, before the threads end

}  // namespace

bool ZoBitmap::SaveEXR(const char16_t* fileName) const {
  if (IsCompressed() || !IsValid()) return false;
  std::unique_ptr<ZoBitmap> converted;
  if (!WritesDirectly(*this)) {
    converted.reset(Clone());
    if (!converted || !converted->IsValid()) return false;
    // Palettes have no road to HDR of their own.
    if (converted->PixelFormatDescriptor.Format == PIXEL_FORMAT_RGBA_PALETTISED &&
        !converted->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 32)) {
      return false;
    }
    if (!converted->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA_HDR, 64, 0, 1, 2, 3)) return false;
  }
  basalt::ZoFileReplacement file(fileName);
  if (!file.Open()) return false;
  // No exception leaves the library: a file that cannot be written is false.
  try {
    ReplacementStream stream(file);
    Write(converted ? *converted : *this, stream);
    return file.Commit(false);
  } catch (...) {
    return false;
  }
}

}  // namespace picta
