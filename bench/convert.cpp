// Pixel-format conversion on a 2048 x 2048 image: DXT compression by quality and thread count,
// DXT decompression, and the uncompressed conversions. With --peers, instead, picta on one
// thread and nvcompress (single-threaded) do the same work in turn, round by round: decode a
// PNG, compress it at the matching quality and write a DDS file to memory-backed storage; a
// table of the medians, their ratios and the error of both results is printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/image/operation_area.h>

#include "peer_table.h"

namespace {

using picta::ZoBitmap;
using ZoRGBA = ZoBitmap::ZoRGBA;

// Times conversions of two generated images, one opaque and one translucent, which are built once
// and shared by the benchmarks and the peer comparison. In the normal mode, main registers
// closures that set the thread limit, then convert a fresh copy in each iteration; compression
// also decodes its last result to report the error. In peer mode the same images are saved as PNG
// files, both tools turn them into DDS files, and those are read back and scored by the same error
// function.
constexpr std::int32_t kSize = 2048;
constexpr double kPixels = double{kSize} * kSize;

// Depends on its arguments alone, so every run gets the same images. Unsigned arithmetic makes the
// overflow wrap. The shifts fold high bits into the low ones, and ValueNoise keeps just the low
// 16.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  return h ^ (h >> 15);
}

// Smoothly interpolated lattice noise in 0..1, a stand-in for the texture of a photograph.
float ValueNoise(float x, float y, std::uint32_t seed) {
  // The cast truncates, which equals rounding down only for coordinates of zero or more; pixel
  // positions meet that.
  const auto ix = static_cast<std::uint32_t>(x), iy = static_cast<std::uint32_t>(y);
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  const auto lattice = [&](std::uint32_t dx, std::uint32_t dy) {
    return static_cast<float>(Hash(ix + dx, iy + dy, seed) & 0xFFFF) / 65535.0f;
  };
  // The curve 3t^2 - 2t^3 has zero slope at both ends, so neighbouring cells meet without a
  // crease. For t = 0.25 it gives 0.0625 * 2.5 = 0.15625.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = lattice(0, 0) + (lattice(1, 0) - lattice(0, 0)) * sx;
  const float bottom = lattice(0, 1) + (lattice(1, 1) - lattice(0, 1)) * sx;
  return top + (bottom - top) * sy;
}

// Adds five layers of noise whose cells shrink from 64 pixels to 4 while their weight halves. Each
// layer has its own seed, so the layers do not repeat one lattice.
float Octaves(float x, float y, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, scale = 1.0f / 64;
  for (int i = 0; i < 5; ++i, weight *= 0.5f, scale *= 2) sum += weight * ValueNoise(x * scale, y * scale, seed + i);
  // The weights 0.5 + 0.25 + 0.125 + 0.0625 + 0.03125 add up to 0.96875; dividing by that restores
  // the range 0..1.
  return sum / 0.96875f;
}

// Clamps before scaling, so callers may pass values outside 0..1. Rounds to nearest: 0.5 becomes
// 127.5 and then 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); }

// Gradients, textured regions and hard-edged shapes; with alpha, a ramp with soft holes.
const ZoBitmap& Source(bool withAlpha) {
  static const auto make = [](bool alpha) {
    ZoBitmap b;
    b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, kSize, kSize);
    for (std::int32_t y = 0; y < kSize; ++y) {
      for (std::int32_t x = 0; x < kSize; ++x) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float r = 0.5f + 0.4f * std::sin(fx / 97) * std::cos(fy / 131);
        float g = fy / kSize;
        float bl = Octaves(fx, fy, 1);
        // Centred on zero, so that the texture brightens as much as it darkens: red moves by at
        // most 0.25 either way.
        const float texture = Octaves(fx, fy, 7) - 0.5f;
        r += 0.5f * texture;
        g += 0.3f * texture;
        // Integer division cuts the image into cells of 173 x 211 pixels, and every third cell
        // along a row or column is a shape. Cell (0, 0) is one; (1, 0) and (2, 0) are not.
        if (((x / 173) + (y / 211)) % 3 == 0) {  // flat shapes with hard edges
          r = 0.9f - r * 0.3f;
          bl = 0.15f;
        }
        // The ramp rises from 0.3 at the left to almost 1 at the right, and the noise cuts the
        // holes. At the left edge noise of 0.5 gives 0.3 * 0.5 * 1.6 = 0.24, stored as 61;
        // products above 1 are clamped by Byte.
        const float a = alpha ? (0.3f + 0.7f * fx / kSize) * Octaves(fx, fy, 11) * 1.6f : 1.0f;
        b.Pixel(x, y, ZoRGBA(Byte(r), Byte(g), Byte(bl), Byte(a)));
      }
    }
    return b;
  };
  // The first call builds both images, whichever is asked for. Callers fetch the source before
  // their timed loop, so this cost stays out of the measurements, and the returned references stay
  // valid until the program ends.
  static const ZoBitmap opaque = make(false), translucent = make(true);
  return withAlpha ? translucent : opaque;
}

// Root mean square errors in steps of the 8-bit channels; colour pools red, green and blue into
// one figure.
struct Rmse {
  double colour;
  double alpha;
};

// Both images must be at least kSize x kSize, because the loops take their bounds from the
// constant and not from the bitmaps.
Rmse Error(const ZoBitmap& source, const ZoBitmap& decoded) {
  double colour = 0, alpha = 0;
  for (std::int32_t y = 0; y < kSize; ++y) {
    for (std::int32_t x = 0; x < kSize; ++x) {
      const ZoRGBA a = source.Pixel(x, y), b = decoded.Pixel(x, y);
      const auto sq = [](int d) { return double(d) * d; };
      colour += sq(a.Red - b.Red) + sq(a.Green - b.Green) + sq(a.Blue - b.Blue);
      alpha += sq(a.Alpha - b.Alpha);
    }
  }
  // Colour has three samples per pixel, alpha one. If red is off by 3 everywhere and the rest is
  // exact, colour is sqrt(9 / 3) = 1.732.
  return {std::sqrt(colour / (3 * kPixels)), std::sqrt(alpha / kPixels)};
}

// Takes the compressed bitmap by value because Convert changes it in place. It runs after the
// timed loop, so the decoding does not count towards the result.
void ReportError(benchmark::State& state, const ZoBitmap& source, ZoBitmap compressed,
                 bool withAlpha) {
  if (!compressed.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA)) {
    state.SkipWithError("decompression failed");
    return;
  }
  const Rmse e = Error(source, compressed);
  state.counters["rmse"] = e.colour;
  if (withAlpha) state.counters["alpha_rmse"] = e.alpha;
}

void CountPixels(benchmark::State& state) {
  // kIsRate divides the total by the elapsed time. Ten iterations cover 41.94 million pixels; in
  // half a second that makes 83.9 Mpix/s.
  state.counters["Mpix/s"] = benchmark::Counter(
      kPixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

std::uint32_t AllThreads() {
  return static_cast<std::uint32_t>(
      std::min(picta::NumOperationThreads(), picta::kMaxOperationSlices));
}

// Runs convert on a fresh copy of source each iteration; the copy is not timed.
template <class Convert>
ZoBitmap TimeConversions(benchmark::State& state, const ZoBitmap& source, Convert&& convert) {
  ZoBitmap work;
  for (auto _ : state) {
    state.PauseTiming();
    // Convert overwrites its input, so without this copy the second iteration would start from an
    // already converted bitmap.
    work = source;
    state.ResumeTiming();
    if (!convert(work)) state.SkipWithError("conversion failed");
  }
  CountPixels(state);
  // Holds the output of the last iteration, which lets Compress measure the error without
  // converting again.
  return work;
}

void Compress(benchmark::State& state, ZoBitmap::ZoPixelFormat format,
              ZoBitmap::ZoConversionQuality quality, std::uint32_t threads) {
  ZoBitmap::MaxThreads(threads, true);
  // DXT1 is measured on the opaque image, the other formats on the translucent one, where the
  // alpha blocks have real work to do.
  const bool withAlpha = format != ZoBitmap::PIXEL_FORMAT_DXT1;
  const ZoBitmap& source = Source(withAlpha);
  ZoBitmap result = TimeConversions(state, source, [&](ZoBitmap& b) {
    return b.Convert(quality, format);
  });
  ReportError(state, source, std::move(result), withAlpha);
}

void Decompress(benchmark::State& state, ZoBitmap::ZoPixelFormat format) {
  ZoBitmap::MaxThreads(AllThreads(), true);
  ZoBitmap compressed(Source(format != ZoBitmap::PIXEL_FORMAT_DXT1));
  // Prepared ahead of the timed loop. DXT blocks have a fixed size, so the quality chosen here
  // does not alter how much data is decoded.
  compressed.Convert(ZoBitmap::QUALITY_MEDIUM, format);
  TimeConversions(state, compressed, [](ZoBitmap& b) {
    return b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA);
  });
}

void Uncompressed(benchmark::State& state, const ZoBitmap& source, ZoBitmap::ZoPixelFormat format,
                  std::uint32_t bits) {
  // The thread count is the benchmark argument that Register supplies through Arg.
  ZoBitmap::MaxThreads(static_cast<std::uint32_t>(state.range(0)), true);
  TimeConversions(state, source, [&](ZoBitmap& b) {
    return b.Convert(ZoBitmap::QUALITY_HIGH, format, bits);
  });
}

const ZoBitmap& HdrSource() {
  static const ZoBitmap hdr = [] {
    ZoBitmap b(Source(true));
    b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA_HDR);
    // A span other than 0.5 and 1.0, so that every pixel is tone-mapped.
    b.ExposurePoint = 0.6f;
    b.ExposureRange = 1.5f;
    return b;
  }();
  return hdr;
}

// Any value other than low and medium reads as "high". The result goes into benchmark names, table
// rows and output file names.
const char* QualityName(ZoBitmap::ZoConversionQuality q) {
  return q == ZoBitmap::QUALITY_LOW ? "low" : q == ZoBitmap::QUALITY_MEDIUM ? "medium" : "high";
}

const char* FormatName(ZoBitmap::ZoPixelFormat f) {
  return f == ZoBitmap::PIXEL_FORMAT_DXT1   ? "dxt1"
         : f == ZoBitmap::PIXEL_FORMAT_DXT3 ? "dxt3"
                                            : "dxt5";
}

// nvcompress 2.0 has one quality switch: with -fast each block's end points come from one cheap
// estimate (its colours' bounding box), as with range fit; without it, from a cluster fit, as
// with QUALITY_MEDIUM.
// Nothing in it iterates the cluster fit as QUALITY_HIGH does, so that row has no peer.
struct PeerRun {
  ZoBitmap::ZoPixelFormat format;
  // Handed to nvcompress unchanged as a command-line option. An empty nvQuality adds no argument
  // at all, since an empty word would still count as one.
  const char* nvFormat;
  ZoBitmap::ZoConversionQuality quality;
  const char* nvQuality;
};

// The order ties results together: entry i belongs to rows[i] and to outputs[2 * i] and outputs[2
// * i + 1] in ComparePeers.
constexpr PeerRun kPeerRuns[] = {
    {ZoBitmap::PIXEL_FORMAT_DXT1, "-bc1", ZoBitmap::QUALITY_LOW, "-fast"},
    {ZoBitmap::PIXEL_FORMAT_DXT1, "-bc1", ZoBitmap::QUALITY_MEDIUM, ""},
    {ZoBitmap::PIXEL_FORMAT_DXT3, "-bc2", ZoBitmap::QUALITY_LOW, "-fast"},
    {ZoBitmap::PIXEL_FORMAT_DXT3, "-bc2", ZoBitmap::QUALITY_MEDIUM, ""},
    {ZoBitmap::PIXEL_FORMAT_DXT5, "-bc3", ZoBitmap::QUALITY_LOW, "-fast"},
    {ZoBitmap::PIXEL_FORMAT_DXT5, "-bc3", ZoBitmap::QUALITY_MEDIUM, ""},
};
constexpr int kPeerRounds = 5;

// Turns each byte into one UTF-16 unit, which is correct for ASCII paths only.
std::u16string Wide(const std::filesystem::path& path) {
  const std::string narrow = path.string();
  return std::u16string(narrow.begin(), narrow.end());
}

// Runs a program with its output discarded; true when it exits with 0.
bool Spawn(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  // The pointers borrow the strings' buffers, so words must stay unchanged until the child has
  // been started.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // Searches PATH for the program and returns an error number instead of setting errno.
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Waits only if a child was started, which also reaps it. A child ended by a signal fails
  // WIFEXITED and counts as a failure.
  return error == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The error of a DDS result against the source; empty when the file is not a kSize x kSize
// surface of the format asked for, so that a time for other work is never shown.
std::string ErrorNote(const ZoBitmap& source, const std::filesystem::path& dds,
                      ZoBitmap::ZoPixelFormat format) {
  ZoBitmap blocks;
  // The format is checked before Convert, which replaces it with RGBA. The size must be checked
  // before Error reads the pixels.
  if (!blocks.Load(Wide(dds).c_str(), false) || blocks.PixelFormatDescriptor.Format != format ||
      !blocks.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA) ||
      blocks.Width != kSize || blocks.Height != kSize) {
    return "";
  }
  const Rmse e = Error(source, blocks);
  char text[64];
  if (format != ZoBitmap::PIXEL_FORMAT_DXT1) {
    std::snprintf(text, sizeof text, "%.3f / %.3f", e.colour, e.alpha);
  } else {
    std::snprintf(text, sizeof text, "%.3f", e.colour);
  }
  return text;
}

// The peer's time is that of its process less that of nvcompress started without arguments
// (it prints its usage and exits), run just before: picta's code is already loaded.
int ComparePeers() {
  // "command" is built into the shell, hence the detour through sh.
  if (!Spawn({"sh", "-c", "command -v nvcompress"})) {
    std::fprintf(stderr, "--peers: nvcompress is not installed (Debian: libnvtt-bin)\n");
    return 1;
  }
  std::error_code ignored;
  const std::filesystem::path shm = "/dev/shm";
  // The process id keeps the folders of simultaneous runs apart.
  const std::filesystem::path folder =
      (std::filesystem::is_directory(shm, ignored) ? shm : std::filesystem::temp_directory_path()) /
      ("picta-bench-convert-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder, ignored);
  const auto png = [&](bool withAlpha) {
    return folder / (withAlpha ? "alpha.png" : "opaque.png");
  };
  for (bool withAlpha : {false, true}) {
    const std::u16string name = Wide(png(withAlpha));
    if (!Source(withAlpha).Save(name.c_str(), 0, ZoBitmap::FILE_FORMAT_PNG, false)) {
      std::fprintf(stderr, "--peers: could not write the PNG input\n");
      std::filesystem::remove_all(folder, ignored);
      return 1;
    }
  }
  ZoBitmap::MaxThreads(1, true);
  std::vector<bench::PeerRow> rows;
  std::vector<std::filesystem::path> outputs;
  for (const PeerRun& run : kPeerRuns) {
    const bool withAlpha = run.format != ZoBitmap::PIXEL_FORMAT_DXT1;
    const std::string name = std::string(FormatName(run.format)) + "/" + QualityName(run.quality);
    const std::string stem = std::string(FormatName(run.format)) + "-" + QualityName(run.quality);
    const std::filesystem::path mine = folder / (stem + "-picta.dds");
    const std::filesystem::path theirs = folder / (stem + "-nvcompress.dds");
    outputs.push_back(mine);
    outputs.push_back(theirs);
    // Captures the loop's values by copy, as the closure runs after this iteration has ended; png
    // may be a reference because it lives as long as ComparePeers.
    const auto picta = [run, withAlpha, &png, mine] {
      return bench::Milliseconds([&] {
        ZoBitmap b;
        return b.Load(Wide(png(withAlpha)).c_str(), false) && b.Convert(run.quality, run.format) &&
               b.Save(Wide(mine).c_str(), 0, ZoBitmap::FILE_FORMAT_DDS, false);
      });
    };
    // Keeps nvcompress on the CPU and to the top level alone, without a mipmap chain.
    std::vector<std::string> command = {"nvcompress", "-nocuda", "-nomips", run.nvFormat};
    if (*run.nvQuality != '\0') command.push_back(run.nvQuality);
    command.push_back(png(withAlpha).string());
    command.push_back(theirs.string());
    const auto peer = [command] {
      // Returns true whatever the exit status, since a start without arguments need not exit with
      // 0.
      const double startUp = bench::Milliseconds([] { Spawn({"nvcompress"}); return true; });
      const double whole = bench::Milliseconds([&] { return Spawn(command); });
      // A negative time marks a failed run and passes through. Otherwise the difference stops at
      // 0, so that jitter cannot look like a failure: 120 ms less 15 ms gives 105, 14 less 15
      // gives 0.
      return whole < 0 ? whole : std::max(whole - startUp, 0.0);
    };
    std::string shown = std::string("nvcompress ") + run.nvFormat;
    if (*run.nvQuality != '\0') shown += std::string(" ") + run.nvQuality;
    rows.push_back({name, shown, picta, peer, {}, {}, {}});
  }
  bench::RunInterleaved(rows, kPeerRounds);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto format = kPeerRuns[i].format;
    const ZoBitmap& source = Source(format != ZoBitmap::PIXEL_FORMAT_DXT1);
    const std::string mine = ErrorNote(source, outputs[2 * i], format);
    const std::string theirs = ErrorNote(source, outputs[2 * i + 1], format);
    // Dropping the samples keeps the time of a wrong result out of the table.
    if (mine.empty()) rows[i].pictaMs.clear();
    if (theirs.empty()) rows[i].otherMs.clear();
    rows[i].note = (mine.empty() ? "wrong result" : mine) + " vs " +
                   (theirs.empty() ? "wrong result" : theirs);
  }
  // Must follow the ErrorNote calls, which read the DDS files from this folder.
  std::filesystem::remove_all(folder, ignored);
  bench::PrintPeerTable(
      rows,
      "one thread each, medians of " + std::to_string(kPeerRounds) +
          " interleaved rounds in ms of PNG decode + DXT compression + DDS write; QUALITY_HIGH "
          "has no nvcompress counterpart",
      "rmse picta vs nvcompress (colour / alpha)");
  return 0;
}

void Register() {
  for (auto format : {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::PIXEL_FORMAT_DXT3,
                      ZoBitmap::PIXEL_FORMAT_DXT5}) {
    const std::string name = FormatName(format);
    for (auto quality : {ZoBitmap::QUALITY_LOW, ZoBitmap::QUALITY_MEDIUM, ZoBitmap::QUALITY_HIGH}) {
      for (std::uint32_t threads : {1u, AllThreads()}) {
        // The closure copies format, quality and threads, because it runs long after these loops
        // have finished.
        auto* b = benchmark::RegisterBenchmark(
            ("compress/" + name + "/" + QualityName(quality) + "/threads:" +
             std::to_string(threads)).c_str(),
            [=](benchmark::State& s) { Compress(s, format, quality, threads); });
        // Wall-clock time is needed because conversions may run on several threads, whose work the
        // calling thread's CPU time would miss.
        b->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
        b->ReportAggregatesOnly(true);
        // Fixes each of the three repetitions at a single conversion instead of letting the
        // library choose a count.
        if (quality == ZoBitmap::QUALITY_HIGH) b->Iterations(1);
      }
    }
    benchmark::RegisterBenchmark(("decompress/" + name).c_str(),
                                 [=](benchmark::State& s) { Decompress(s, format); })
        ->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  }
  // Takes the source as a function, so an image is built when a benchmark first runs and not at
  // registration.
  const auto uncompressed = [](const char* name, const ZoBitmap& (*source)(),
                               ZoBitmap::ZoPixelFormat format, std::uint32_t bits) {
    benchmark::RegisterBenchmark(name, [=](benchmark::State& s) {
      Uncompressed(s, source(), format, bits);
    })->Arg(1)->Arg(AllThreads())->ArgName("threads")->UseRealTime()
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  };
  uncompressed("convert/32_to_24", []() -> const ZoBitmap& { return Source(true); },
               ZoBitmap::PIXEL_FORMAT_RGBA, 24);
  uncompressed("convert/32_to_hdr64", []() -> const ZoBitmap& { return Source(true); },
               ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64);
  uncompressed("convert/hdr64_to_32_tone_mapped", HdrSource, ZoBitmap::PIXEL_FORMAT_RGBA, 32);

}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Looked for before Initialize, because the library would report the flag as unrecognized. Its
    // position among the arguments does not matter, and the others are ignored in this mode.
    if (std::strcmp(argv[i], "--peers") == 0) return ComparePeers();
  }
  // Removes the flags it knows from argv, so whatever is left over is what the next check rejects.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
