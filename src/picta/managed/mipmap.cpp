/*
 * Wraps a native mipmap chain that the object either created and deletes, or only views.
 * Operations reach the chain through Native(), which throws once it is gone. Levels are handed out
 * as bitmap views, with a life link per level when the chain is tracked. Methods that rebuild
 * levels first end the links from the first replaced level on, so that older views can tell that
 * their level is gone.
 */
#include <picta/managed/mipmap.h>

#include <stdexcept>
#include <utility>

namespace picta::Managed {

namespace {

const picta::ZoBitmap& NativeOf(const ZoBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->Parent() == nullptr) {
    throw std::invalid_argument("bitmap");
  }
  return *bitmap->Parent();
}

}  // namespace

ZoMipmap::ZoMipmap()
    : m_pParent(nullptr), m_Managed(true), m_Chain(std::make_shared<ZoChainLifetimes>()) {
  // Allocated after the lifetimes: were it made first and make_shared then threw, no destructor
  // would run to delete it.
  m_pParent = new picta::ZoMipmap();
}

// Without lifetimes the chain is untracked, so the caller must keep it alive for this wrapper and
// for the level views made from it.
ZoMipmap::ZoMipmap(picta::ZoMipmap* pParent) : m_pParent(pParent), m_Managed(false) {}

ZoMipmap::ZoMipmap(picta::ZoMipmap* pParent, std::shared_ptr<ZoChainLifetimes> chain)
    : m_pParent(pParent), m_Managed(false), m_Chain(std::move(chain)) {}

ZoMipmap::ZoMipmap(const std::u16string& fileName) : ZoMipmap() {
  m_pParent->Load(fileName.c_str());
}

// The delegated constructor has finished by the time the body runs, so if NativeOf throws for a
// null bitmap, the destructor still runs and deletes the new chain.
ZoMipmap::ZoMipmap(const ZoBitmap* bitmap, std::int32_t minSize) : ZoMipmap() {
  m_pParent->Create(NativeOf(bitmap), minSize);
}

ZoMipmap::~ZoMipmap() { Dispose(); }

void ZoMipmap::Dispose() {
  if (m_Managed) {
    // Ended before the delete, so that no link still reports a level alive while it is being
    // destroyed.
    m_Chain->End();
    delete m_pParent;
    m_pParent = nullptr;
  }
  // Makes a second call, such as the destructor's after an explicit Dispose, do nothing. A wrapper
  // that does not own its chain keeps its pointer and stays usable.
  m_Managed = false;
}

bool ZoMipmap::Alive() const { return m_pParent != nullptr && (!m_Chain || m_Chain->Alive()); }

picta::ZoMipmap& ZoMipmap::Native() const {
  if (!Alive()) {
    throw std::invalid_argument("the mipmap was disposed or its chain is gone");
  }
  return *m_pParent;
}

// Gives null where Native() would throw, so callers can test for a dead chain.
picta::ZoMipmap* ZoMipmap::Parent() const { return Alive() ? m_pParent : nullptr; }

void ZoMipmap::Replaced(std::size_t first) {
  if (m_Chain) m_Chain->Replaced(first);
}

ZoBitmap ZoMipmap::ViewOf(picta::ZoBitmap* level, std::size_t index) const {
  // The index must be the level's real place in the chain, because Replaced ends links by
  // position.
  if (!m_Chain) return ZoBitmap(level);
  return ZoBitmap(level, m_Chain->Level(index));
}

bool ZoMipmap::Create(const ZoBitmap* bitmap, std::int32_t minSize) {
  picta::ZoMipmap& chain = Native();
  // Both checks come before Replaced, so a bad argument throws with the existing level views still
  // alive.
  const picta::ZoBitmap& source = NativeOf(bitmap);
  Replaced(0);
  return chain.Create(source, minSize);
}

bool ZoMipmap::Create(std::int32_t numBitmaps, ZoPixelFormat format, std::int32_t bitsPerPixel,
                      std::int32_t width, std::int32_t height, std::uint32_t redMask,
                      std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask) {
  picta::ZoMipmap& chain = Native();
  // Earlier level views end here even if the native call then returns false.
  Replaced(0);
  return chain.Create(numBitmaps, format, bitsPerPixel, width, height, redMask, greenMask,
                      blueMask, alphaMask);
}

// Level 0 survives these three; the levels below it are made anew.
void ZoMipmap::CreateMipmaps(std::int32_t minSize) {
  picta::ZoMipmap& chain = Native();
  // With views handed out for levels 0, 1 and 3 there are four lifetimes; cutting them to one
  // expires the views of 1 and 3 and leaves that of 0.
  Replaced(1);
  chain.CreateMipmaps(minSize);
}

void ZoMipmap::DestroyChildren() {
  picta::ZoMipmap& chain = Native();
  Replaced(1);
  chain.DestroyChildren();
}

bool ZoMipmap::Resize(std::int32_t width, std::int32_t height, bool filtered,
                      std::int32_t minSize) {
  picta::ZoMipmap& chain = Native();
  Replaced(1);
  return chain.Resize(width, height, filtered, minSize);
}

bool ZoMipmap::Load(const std::u16string& fileName) {
  picta::ZoMipmap& chain = Native();
  Replaced(0);
  return chain.Load(fileName.c_str());
}

bool ZoMipmap::Save(const std::u16string& fileName, float quality) {
  return Native().Save(fileName.c_str(), quality, picta::ZoBitmap::FILE_FORMAT_UNKNOWN);
}

std::int32_t ZoMipmap::NumBitmaps() const { return Native().NumBitmaps(); }

ZoBitmap ZoMipmap::Bitmap() const { return ViewOf(Native().Bitmap(), 0); }

ZoBitmap ZoMipmap::Bitmap(std::int32_t index) const {
  picta::ZoBitmap* level = Native().Bitmap(index);
  // Tested before the index is cast: -1 as a size_t would be the largest value and would lead
  // Level far outside its list.
  if (level == nullptr) {
    throw std::out_of_range("no level of that index in the chain");
  }
  return ViewOf(level, static_cast<std::size_t>(index));
}

bool ZoMipmap::Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
                       std::uint32_t bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                       std::uint32_t blueMask, std::uint32_t alphaMask) {
  // Replaced is not called here, so level views handed out earlier keep their links.
  return Native().Convert(quality, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask,
                          alphaMask);
}

}  // namespace picta::Managed
