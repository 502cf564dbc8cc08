/*
 * Converts text between UTF-8 and UTF-16, and UTF-16 to and from little-endian bytes. ToWide and
 * ToNarrow copy the converted string into a zero-terminated array, which Pooled either hands to
 * the caller or also records in a queue that later conversions trim.
 */
#include <picta/core/conversion.h>

#include <algorithm>
#include <memory>

#include <picta/core/lockable_queue.h>
#include <picta/platform/os/code_page.h>

namespace basalt {
namespace {

constexpr std::uint32_t kPoolKeeps = 250;

// Frees what it still holds at exit.
template <class T>
struct ConversionPool : lockable_queue<T*> {
  ~ConversionPool() { this->TrimTo(0); }
};

// One pool per character type, so wide and narrow results do not push each other out.
template <class T>
ConversionPool<T>& Pool() {
  static ConversionPool<T> pool;
  return pool;
}

// Holds a pool's lock for one scope, so that a throwing push cannot leave it held.
class PoolLock {
 public:
  explicit PoolLock(ZoLockMechanism& lock) : lock_(lock) { lock_.Lock(true); }
  ~PoolLock() { lock_.Unlock(); }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

 private:
  ZoLockMechanism& lock_;
};

// The result stays owned here until the pool holds it: a failed push frees it.
template <class T>
T* Pooled(std::unique_ptr<T[]> result, bool pooled) {
  if (!pooled) return result.release();
  ConversionPool<T>& pool = Pool<T>();
  // Trimming comes before the push, so the new result is not counted: 250 older ones stay and the
  // pool then holds 251.
  pool.TrimTo(kPoolKeeps);
  const PoolLock lock(pool);
  pool.push(result.get());
  return result.release();
}

template <class T>
std::unique_ptr<T[]> Copy(const std::basic_string<T>& text) {
  // The array starts uninitialised, hence the explicit terminator below.
  auto block = std::make_unique_for_overwrite<T[]>(text.size() + 1);
  std::copy(text.begin(), text.end(), block.get());
  block[text.size()] = T{};
  return block;
}

}  // namespace

std::u16string WideCopy(std::string_view text) { return picta::os::Utf8ToUtf16(text); }

std::string NarrowCopyOf(std::u16string_view text) { return picta::os::Utf16ToUtf8(text); }

std::u16string Utf16LittleEndianText(const std::uint8_t* bytes, std::size_t size) {
  std::u16string text;
  // Testing i + 1 rather than size - 1 keeps a size of 0 from wrapping round.
  for (std::size_t i = 0; bytes != nullptr && i + 1 < size; i += 2) {
    // The low byte comes first: 0x3D, 0xD8 gives 0xD83D. Surrogates pass through unpaired or not.
    const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

std::vector<std::uint8_t> Utf16LittleEndianBytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(2 * text.size() + 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  // Even empty text yields two bytes. A zero unit inside the text is written too, but ends a later
  // read there.
  bytes.insert(bytes.end(), 2, 0);
  return bytes;
}

char16_t* ToWide(const char* text, bool pooled) {
  if (text == nullptr) return nullptr;
  return Pooled(Copy(WideCopy(text)), pooled);
}

char* ToNarrow(const char16_t* text, bool pooled) {
  if (text == nullptr) return nullptr;
  return Pooled(Copy(NarrowCopyOf(text)), pooled);
}

}  // namespace basalt
