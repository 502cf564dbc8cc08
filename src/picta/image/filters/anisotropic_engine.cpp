#include <picta/image/filters/anisotropic_engine.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <stdexcept>

#include <picta/core/managed_thread.h>

namespace picta {
namespace {

// The stop flag of the pass whose tile the calling thread smooths; null on every other thread,
// so that the library's abort tests do nothing outside a pass.
thread_local const std::atomic<bool>* stop_request = nullptr;

bool AnisotropicStopRequested() {
  const std::atomic<bool>* stop = stop_request;
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

}  // namespace
}  // namespace picta

// No display code, and no OpenMP: the engine's own threads do the parallel work, and a library
// loop that spawned more threads inside each of them would multiply them.
#define cimg_display 0
// The library runs these tests between the angles of a smoothing and before each row, so a
// stop request ends the tile in work within a row.
#define cimg_abort_test \
  if (::picta::AnisotropicStopRequested()) throw CImgAbortException()
#define cimg_abort_test2 cimg_abort_test
#include <CImg.h>
static_assert(cimg_use_openmp == 0, "CImg must run on the engine's threads only");

namespace picta {

template <class Sample>
struct ZoAnisotropicImage<Sample>::State {
  State(std::int32_t width, std::int32_t height) : image(width, height, 1, 3, 0) {}

  static std::int32_t Work(void* data) {
    State& state = *static_cast<State*>(data);
    stop_request = &state.stop;
    while (!state.stop.load(std::memory_order_relaxed)) {
      const std::int64_t tile = state.nextTile.fetch_add(1, std::memory_order_relaxed);
      if (tile >= state.tileCount) break;
      try {
        state.SmoothTile(tile);
        state.finishedTiles.fetch_add(1, std::memory_order_relaxed);
      } catch (const cimg_library::CImgAbortException&) {
        break;
      } catch (...) {
        state.failed.store(true, std::memory_order_relaxed);
        state.stop.store(true, std::memory_order_relaxed);
      }
    }
    stop_request = nullptr;
    return 0;
  }

  // Smooths the tile with its border from the copy taken at the start of the pass, and writes
  // the tile without its border into the image, which no other tile writes there.
  void SmoothTile(std::int64_t tile) {
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    const std::int64_t x0 = tile % tileColumns * tileSize;
    const std::int64_t y0 = tile / tileColumns * tileSize;
    const std::int64_t x1 = std::min(x0 + tileSize, width) - 1;
    const std::int64_t y1 = std::min(y0 + tileSize, height) - 1;
    const std::int64_t left = std::max<std::int64_t>(x0 - tileBorder, 0);
    const std::int64_t top = std::max<std::int64_t>(y0 - tileBorder, 0);
    cimg_library::CImg<Sample> part =
        source.get_crop(static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(std::min(x1 + tileBorder, width - 1)),
                        static_cast<int>(std::min(y1 + tileBorder, height - 1)));
    part.blur_anisotropic(settings.Amplitude, settings.Sharpness, settings.Anisotropy,
                          settings.Alpha, settings.Sigma, settings.SpatialStep,
                          settings.AngularStep, settings.GaussPrecision, settings.Interpolation,
                          settings.FastApproximation);
    for (int c = 0; c < 3; ++c) {
      for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
          image(static_cast<int>(x), static_cast<int>(y), 0, c) =
              part(static_cast<int>(x - left), static_cast<int>(y - top), 0, c);
        }
      }
    }
  }

  cimg_library::CImg<Sample> image;
  // What the running pass reads, so that no tile sees another tile's result.
  cimg_library::CImg<Sample> source;
  ZoAnisotropicSettings settings;
  std::int64_t tileSize = 1;
  std::int64_t tileBorder = 0;
  std::int64_t tileColumns = 0;
  std::int64_t tileCount = 0;
  std::atomic<std::int64_t> nextTile{0};
  std::atomic<std::int64_t> finishedTiles{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
  std::array<std::optional<basalt::ZoManagedSingleShotThread>, kMostAnisotropicThreads> threads;
  cimg_uint64 timer = 0;
};

template <class Sample>
ZoAnisotropicImage<Sample>::ZoAnisotropicImage(std::int32_t width, std::int32_t height)
    : state_(std::make_unique<State>(width, height)) {}

template <class Sample>
ZoAnisotropicImage<Sample>::~ZoAnisotropicImage() {
  Stop();
  for (auto& thread : state_->threads) thread.reset();
}

template <class Sample>
Sample* ZoAnisotropicImage<Sample>::Plane(std::int32_t channel) {
  return state_->image.data(0, 0, 0, channel);
}

template <class Sample>
void ZoAnisotropicImage<Sample>::Start(const ZoAnisotropicSettings& settings) {
  State& s = *state_;
  if (Running()) throw std::logic_error("a smoothing pass is already running");
  for (auto& thread : s.threads) thread.reset();
  s.source = s.image;
  s.settings = settings;
  s.tileSize = std::max(settings.TileSize, 1);
  s.tileBorder = std::max(settings.TileBorder, 0);
  s.tileColumns = (s.image.width() + s.tileSize - 1) / s.tileSize;
  s.tileCount = s.tileColumns * ((s.image.height() + s.tileSize - 1) / s.tileSize);
  s.nextTile.store(0, std::memory_order_relaxed);
  s.finishedTiles.store(0, std::memory_order_relaxed);
  s.stop.store(false, std::memory_order_relaxed);
  s.failed.store(false, std::memory_order_relaxed);
  std::int32_t threads = std::max(settings.Threads, 1);
  if (threads > kMostAnisotropicThreads) {
    cimg_library::cimg::warn("Anisotropic smoothing: %d threads asked for, %d used.", threads,
                             kMostAnisotropicThreads);
    threads = kMostAnisotropicThreads;
  }
  threads = static_cast<std::int32_t>(std::min<std::int64_t>(threads, s.tileCount));
  bool started = false;
  for (std::int32_t i = 0; i < threads; ++i) {
    s.threads[i].emplace(State::Work, &s);
    started = started || s.threads[i]->Started();
  }
  if (!started) State::Work(&s);
}

template <class Sample>
bool ZoAnisotropicImage<Sample>::Running() const {
  return std::any_of(state_->threads.begin(), state_->threads.end(), [](const auto& thread) {
    return thread && thread->Started() && !thread->Finished();
  });
}

template <class Sample>
float ZoAnisotropicImage<Sample>::Progress() const {
  const State& s = *state_;
  if (s.tileCount == 0) return 100.0f;
  return 100.0f * static_cast<float>(s.finishedTiles.load(std::memory_order_relaxed)) /
         static_cast<float>(s.tileCount);
}

template <class Sample>
void ZoAnisotropicImage<Sample>::Stop() {
  state_->stop.store(true, std::memory_order_relaxed);
}

template <class Sample>
bool ZoAnisotropicImage<Sample>::Failed() const {
  return state_->failed.load(std::memory_order_relaxed);
}

template <class Sample>
void ZoAnisotropicImage<Sample>::Clamp(Sample low, Sample high) {
  state_->image.cut(low, high);
}

template <class Sample>
void ZoAnisotropicImage<Sample>::Wait(std::uint32_t milliseconds) {
  cimg_library::cimg::wait(milliseconds, &state_->timer);
}

template class ZoAnisotropicImage<float>;
template class ZoAnisotropicImage<std::uint8_t>;

}  // namespace picta
