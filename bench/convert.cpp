// Pixel-format conversion on a 2048 x 2048 image: DXT compression by quality and thread count,
// DXT decompression, and the uncompressed conversions. With --peers the same images are also
// compressed by nvcompress (when it is installed), with the error of both against the source.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/image/operation_area.h>

namespace {

using picta::ZoBitmap;
using ZoRGBA = ZoBitmap::ZoRGBA;

constexpr std::int32_t kSize = 2048;
constexpr double kPixels = double{kSize} * kSize;

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  return h ^ (h >> 15);
}

// Smoothly interpolated lattice noise in 0..1, a stand-in for the texture of a photograph.
float ValueNoise(float x, float y, std::uint32_t seed) {
  const auto ix = static_cast<std::uint32_t>(x), iy = static_cast<std::uint32_t>(y);
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  const auto lattice = [&](std::uint32_t dx, std::uint32_t dy) {
    return static_cast<float>(Hash(ix + dx, iy + dy, seed) & 0xFFFF) / 65535.0f;
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = lattice(0, 0) + (lattice(1, 0) - lattice(0, 0)) * sx;
  const float bottom = lattice(0, 1) + (lattice(1, 1) - lattice(0, 1)) * sx;
  return top + (bottom - top) * sy;
}

float Octaves(float x, float y, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, scale = 1.0f / 64;
  for (int i = 0; i < 5; ++i, weight *= 0.5f, scale *= 2) sum += weight * ValueNoise(x * scale, y * scale, seed + i);
  return sum / 0.96875f;
}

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
        const float texture = Octaves(fx, fy, 7) - 0.5f;
        r += 0.5f * texture;
        g += 0.3f * texture;
        if (((x / 173) + (y / 211)) % 3 == 0) {  // flat shapes with hard edges
          r = 0.9f - r * 0.3f;
          bl = 0.15f;
        }
        const float a = alpha ? (0.3f + 0.7f * fx / kSize) * Octaves(fx, fy, 11) * 1.6f : 1.0f;
        b.Pixel(x, y, ZoRGBA(Byte(r), Byte(g), Byte(bl), Byte(a)));
      }
    }
    return b;
  };
  static const ZoBitmap opaque = make(false), translucent = make(true);
  return withAlpha ? translucent : opaque;
}

struct Rmse {
  double colour;
  double alpha;
};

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
  return {std::sqrt(colour / (3 * kPixels)), std::sqrt(alpha / kPixels)};
}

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
    work = source;
    state.ResumeTiming();
    if (!convert(work)) state.SkipWithError("conversion failed");
  }
  CountPixels(state);
  return work;
}

void Compress(benchmark::State& state, ZoBitmap::ZoPixelFormat format,
              ZoBitmap::ZoConversionQuality quality, std::uint32_t threads) {
  ZoBitmap::MaxThreads(threads, true);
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
  compressed.Convert(ZoBitmap::QUALITY_MEDIUM, format);
  TimeConversions(state, compressed, [](ZoBitmap& b) {
    return b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA);
  });
}

void Uncompressed(benchmark::State& state, const ZoBitmap& source, ZoBitmap::ZoPixelFormat format,
                  std::uint32_t bits) {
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

// The peer: nvcompress on the same pixels, given as a PNG made by ImageMagick. Its time is
// that of the whole process, reading the PNG and writing the DDS included.
struct Peer {
  std::filesystem::path folder;
  std::filesystem::path Png(bool withAlpha) const {
    return folder / (withAlpha ? "alpha.png" : "opaque.png");
  }
};

bool RunQuiet(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool MakePeerInputs(Peer& peer) {
  peer.folder = std::filesystem::temp_directory_path() /
                ("picta-bench-convert-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(peer.folder);
  for (bool withAlpha : {false, true}) {
    // ImageMagick reads raw bytes in the order red, green, blue, alpha.
    ZoBitmap rgba(Source(withAlpha));
    rgba.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00, 0xFF0000,
                 0xFF000000);
    const std::filesystem::path raw = peer.folder / "source.rgba";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(rgba.Pixels), rgba.NumPixelBytes());
    const std::string size = std::to_string(kSize) + "x" + std::to_string(kSize);
    if (!RunQuiet("convert -size " + size + " -depth 8 rgba:" + raw.string() + " " +
                  peer.Png(withAlpha).string())) {
      return false;
    }
  }
  return true;
}

// The blocks of a DDS file as a DXT bitmap; empty unless it is a 2048 x 2048 DXT1 or DXT5.
ZoBitmap ReadDds(const std::filesystem::path& path, ZoBitmap::ZoPixelFormat format) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ZoBitmap b;
  if (bytes.size() < 128 || std::memcmp(bytes.data(), "DDS ", 4) != 0) return b;
  const char* fourCc = format == ZoBitmap::PIXEL_FORMAT_DXT1 ? "DXT1" : "DXT5";
  if (std::memcmp(bytes.data() + 84, fourCc, 4) != 0) return b;
  if (!b.Create(format, -1, kSize, kSize) ||
      bytes.size() < 128 + static_cast<std::size_t>(b.NumPixelBytes())) {
    b.Destroy();
    return b;
  }
  std::memcpy(b.Pixels, bytes.data() + 128, static_cast<std::size_t>(b.NumPixelBytes()));
  return b;
}

void Nvcompress(benchmark::State& state, const Peer& peer, const std::string& options,
                ZoBitmap::ZoPixelFormat format) {
  const bool withAlpha = format != ZoBitmap::PIXEL_FORMAT_DXT1;
  const std::filesystem::path out = peer.folder / "out.dds";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ran = RunQuiet("nvcompress -nocuda -nomips " + options + " " +
                              peer.Png(withAlpha).string() + " " + out.string());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!ran) state.SkipWithError("nvcompress failed");
  }
  CountPixels(state);
  ZoBitmap blocks = ReadDds(out, format);
  if (!blocks.IsValid()) {
    state.SkipWithError("nvcompress wrote no DDS file that could be read");
    return;
  }
  ReportError(state, Source(withAlpha), std::move(blocks), withAlpha);
}

const char* QualityName(ZoBitmap::ZoConversionQuality q) {
  return q == ZoBitmap::QUALITY_LOW ? "low" : q == ZoBitmap::QUALITY_MEDIUM ? "medium" : "high";
}

void Register(bool peers, Peer& peer) {
  for (auto format : {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::PIXEL_FORMAT_DXT5}) {
    const std::string name = format == ZoBitmap::PIXEL_FORMAT_DXT1 ? "dxt1" : "dxt5";
    for (auto quality : {ZoBitmap::QUALITY_LOW, ZoBitmap::QUALITY_MEDIUM, ZoBitmap::QUALITY_HIGH}) {
      for (std::uint32_t threads : {1u, AllThreads()}) {
        auto* b = benchmark::RegisterBenchmark(
            ("compress/" + name + "/" + QualityName(quality) + "/threads:" +
             std::to_string(threads)).c_str(),
            [=](benchmark::State& s) { Compress(s, format, quality, threads); });
        b->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
        b->ReportAggregatesOnly(true);
        if (quality == ZoBitmap::QUALITY_HIGH) b->Iterations(1);
      }
    }
    benchmark::RegisterBenchmark(("decompress/" + name).c_str(),
                                 [=](benchmark::State& s) { Decompress(s, format); })
        ->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  }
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

  if (!peers) return;
  if (!RunQuiet("command -v nvcompress") || !RunQuiet("command -v convert")) {
    std::fprintf(stderr, "--peers: nvcompress or ImageMagick's convert is not installed\n");
    return;
  }
  if (!MakePeerInputs(peer)) {
    std::fprintf(stderr, "--peers: could not write the peer's input images\n");
    return;
  }
  const struct {
    const char* name;
    const char* options;
    ZoBitmap::ZoPixelFormat format;
  } runs[] = {{"nvcompress/bc1_fast", "-bc1 -fast", ZoBitmap::PIXEL_FORMAT_DXT1},
              {"nvcompress/bc1", "-bc1", ZoBitmap::PIXEL_FORMAT_DXT1},
              {"nvcompress/bc3", "-bc3", ZoBitmap::PIXEL_FORMAT_DXT5}};
  for (const auto& run : runs) {
    const std::string options = run.options;
    const auto format = run.format;
    benchmark::RegisterBenchmark(run.name, [&peer, options, format](benchmark::State& s) {
      Nvcompress(s, peer, options, format);
    })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
        ->ReportAggregatesOnly(true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool peers = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--peers") == 0) {
      peers = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Peer peer;
  Register(peers, peer);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!peer.folder.empty()) std::filesystem::remove_all(peer.folder);
  return 0;
}
