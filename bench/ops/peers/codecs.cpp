// The codec libraries called as their own users call them, with their own threads, on the
// files bench_ops wrote: OpenEXR's RGBA interface, LibRaw's processing to a memory image and
// TurboJPEG's compression from B,G,R,X rows. Run by peers_codecs.py.
//   bench_ops_peer_codecs RAW ROUNDS THREADS
// prints "<benchmark name> <peer name> <median ms>" for each row.
#include <ImfArray.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>
#include <libraw/libraw.h>
#include <omp.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The median time of rounds runs of work after one run that warms up; negative when it fails.
double MedianMs(int rounds, const std::function<bool()>& work) {
  if (!work()) return -1.0;
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) return -1.0;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    times.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
  }
  std::sort(times.begin(), times.end());
  // With an even count this is the upper of the two middle times: 4 runs give index 2, the third
  // smallest. An empty list would be indexed out of range, so rounds must be at least 1, which
  // main ensures.
  return times[times.size() / 2];
}

void Print(const char* row, const char* peer, double ms) {
  if (ms < 0.0) {
    std::fprintf(stderr, "bench_ops_peer_codecs: %s failed\n", row);
    return;
  }
  std::printf("%s %s %.3f\n", row, peer, ms);
  // stdout is usually block-buffered in a pipe; flushing hands over each row before the next long
  // measurement.
  std::fflush(stdout);
}

// OpenEXR reports errors by throwing, so true is the only value returned; an exception passes
// through MedianMs to main and ends the remaining rows.
bool ReadExr(const std::string& file, Imf::Array2D<Imf::Rgba>& pixels) {
  Imf::RgbaInputFile input(file.c_str());
  const Imath::Box2i window = input.dataWindow();
  const int width = window.max.x - window.min.x + 1, height = window.max.y - window.min.y + 1;
  // Allocates anew in every run, so the time includes making the buffer. The last run's pixels
  // stay with the caller for WriteExr.
  pixels.resizeErase(height, width);
  // The library finds pixel (x, y) at base + x + y * width, so the base is shifted back by the
  // window's origin. With an origin of (10, 20) and a width of 100 it lies 2010 elements before
  // the array, and pixel (10, 20) lands on element 0.
  input.setFrameBuffer(&pixels[0][0] - window.min.x - window.min.y * width, 1, width);
  input.readPixels(window.min.y, window.max.y);
  return true;
}

bool WriteExr(const std::string& file, const Imf::Array2D<Imf::Rgba>& pixels) {
  const Imf::Header header(static_cast<int>(pixels.width()), static_cast<int>(pixels.height()),
                           1.0f, Imath::V2f(0.0f, 0.0f), 1.0f, Imf::INCREASING_Y,
                           Imf::PIZ_COMPRESSION);
  Imf::RgbaOutputFile output(file.c_str(), header, Imf::WRITE_RGBA);
  output.setFrameBuffer(&pixels[0][0], 1, static_cast<std::size_t>(pixels.width()));
  output.writePixels(static_cast<int>(pixels.height()));
  return true;
}

bool Develop(const std::string& file) {
  LibRaw raw;
  raw.imgdata.params.output_bps = 16;
  raw.imgdata.params.use_camera_wb = 1;
  if (raw.open_file(file.c_str()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS ||
      raw.dcraw_process() != LIBRAW_SUCCESS) {
    return false;
  }
  int error = 0;
  libraw_processed_image_t* image = raw.dcraw_make_mem_image(&error);
  const bool made = image != nullptr && error == LIBRAW_SUCCESS;
  LibRaw::dcraw_clear_mem(image);
  return made;
}

bool EncodeJpeg(tjhandle encoder, const std::vector<unsigned char>& bgrx, const std::string& file) {
  unsigned char* jpeg = nullptr;
  unsigned long bytes = 0;
  // A pitch of 0 means rows packed at 4 bytes a pixel. With jpeg null the library allocates the
  // output itself, which is why tjFree releases it.
  if (tjCompress2(encoder, bgrx.data(), kWidth, 0, kHeight, TJPF_BGRX, &jpeg, &bytes, TJSAMP_420,
                  90, 0) != 0) {
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(bytes));
  tjFree(jpeg);
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_ops_peer_codecs RAW ROUNDS THREADS\n");
    return 2;
  }
  const std::string raw = argv[1];
  const int rounds = std::max(1, std::atoi(argv[2]));
  const int threads = std::max(1, std::atoi(argv[3]));
  try {
    // OpenEXR has its own thread pool while LibRaw's parallel loops use OpenMP, so the count is
    // set in both, before the first file is opened.
    Imf::setGlobalThreadCount(threads);
    omp_set_num_threads(threads);
    Imf::Array2D<Imf::Rgba> pixels;
    Print("BM_ExrDecode/piz", "OpenEXR",
          MedianMs(rounds, [&] { return ReadExr(raw + ".exr", pixels); }));
    // Encodes what the decode row left in pixels, so the two rows must keep this order.
    Print("BM_ExrEncode/piz", "OpenEXR",
          MedianMs(rounds, [&] { return WriteExr(raw + ".peer.exr", pixels); }));
    Print("BM_RawDevelop/dng", "LibRaw", MedianMs(rounds, [&] { return Develop(raw + ".dng"); }));
    // The photo, the first of the pictures in the raw file.
    std::vector<unsigned char> bgrx(std::size_t{kWidth} * kHeight * 4);
    std::ifstream in(raw, std::ios::binary);
    // A short read empties the buffer, and the size test below then skips the JPEG row rather than
    // compress partial data.
    if (!in.read(reinterpret_cast<char*>(bgrx.data()), static_cast<std::streamsize>(bgrx.size()))) {
      bgrx.clear();
    }
    tjhandle encoder = tjInitCompress();
    if (encoder != nullptr && bgrx.size() == std::size_t{kWidth} * kHeight * 4) {
      Print("BM_JpegEncode/q90", "TurboJPEG",
            MedianMs(rounds, [&] { return EncodeJpeg(encoder, bgrx, raw + ".peer.jpg"); }));
    }
    if (encoder != nullptr) tjDestroy(encoder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ops_peer_codecs: %s\n", e.what());
  }
  // Placed after the catch so that the outputs are removed even when a row threw.
  std::remove((raw + ".peer.exr").c_str());
  std::remove((raw + ".peer.jpg").c_str());
  return 0;
}
