/*
 * Converts text between UTF-8 and UTF-16, as owning strings or as raw zero-terminated arrays. The
 * raw functions build a string first, copy it into a new[] block and, if asked, queue that block
 * in a pool that frees it later.
 */
#include "core/conversion.h"

#include <algorithm>
#include <cstring>

#include "core/lockable_queue.h"
#include "platform/os/code_page.h"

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
  // There is one pool for each character type, so narrow results do not push out wide ones.
  static ConversionPool<T> pool;
  return pool;
}

template <class T>
T* Pooled(T* result, bool pooled) {
  if (!pooled) return result;
  ConversionPool<T>& pool = Pool<T>();
  // Trimming comes before the push, so the block about to be returned is not among those trimmed
  // by this call.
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
  // The block has one element more than the text, and this terminator fills it; empty text still
  // gives a valid one-element array.
  block[text.size()] = T{};
  return block;
}

}  // namespace

std::u16string WideCopy(std::string_view text) { return picta::os::Utf8ToUtf16(text); }

std::string NarrowCopyOf(std::u16string_view text) { return picta::os::Utf16ToUtf8(text); }

char16_t* ToWide(const char* text, bool pooled) {
  if (text == nullptr) return nullptr;
  return Pooled(Copy(WideCopy(text)), pooled);
}

char* ToNarrow(const char16_t* text, bool pooled) {
  if (text == nullptr) return nullptr;
  return Pooled(Copy(NarrowCopyOf(text)), pooled);
}

}  // namespace basalt
