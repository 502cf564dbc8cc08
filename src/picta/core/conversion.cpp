#include <picta/core/conversion.h>

#include <algorithm>
#include <cstring>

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

template <class T>
ConversionPool<T>& Pool() {
  static ConversionPool<T> pool;
  return pool;
}

template <class T>
T* Pooled(T* result, bool pooled) {
  if (!pooled) return result;
  ConversionPool<T>& pool = Pool<T>();
  pool.TrimTo(kPoolKeeps);
  pool.Lock(true);
  pool.push(result);
  pool.Unlock();
  return result;
}

template <class T>
T* Copy(const std::basic_string<T>& text) {
  T* block = new T[text.size() + 1];
  std::copy(text.begin(), text.end(), block);
  block[text.size()] = T{};
  return block;
}

}  // namespace

std::u16string WideCopy(std::string_view text) { return picta::os::Utf8ToUtf16(text); }

std::string NarrowCopyOf(std::u16string_view text) { return picta::os::Utf16ToUtf8(text); }

std::u16string Utf16LittleEndianText(const std::uint8_t* bytes, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; bytes != nullptr && i + 1 < size; i += 2) {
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
