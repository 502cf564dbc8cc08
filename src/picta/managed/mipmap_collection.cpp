/*
 * Wraps a native collection together with a parallel list of chain lifetimes, so that views handed
 * out earlier can tell when their chain is gone. Calls reach the native object through Native(),
 * which rejects a disposed collection. Loading and creating replace both sides, while adding a
 * chain extends both by one. The two lists must stay in the same order, because a view takes its
 * chain and its lifetime by the same index.
 */
#include <picta/managed/mipmap_collection.h>

#include <stdexcept>

namespace picta::Managed {

ZoMipmapCollection::ZoMipmapCollection() : m_pParent(new picta::ZoMipmapCollection()) {}

// Delegating first means the object already counts as constructed, so its destructor frees the
// native collection if Load throws.
ZoMipmapCollection::ZoMipmapCollection(const std::u16string& fileName) : ZoMipmapCollection() {
  Load(fileName);
}

ZoMipmapCollection::~ZoMipmapCollection() { Dispose(); }

void ZoMipmapCollection::Dispose() {
  // Lifetimes end before the delete, so no view still counts as alive over freed memory. A
  // repeated call finds an empty list and a null pointer and does nothing.
  for (const auto& chain : m_Chains) chain->End();
  m_Chains.clear();
  delete m_pParent;
  m_pParent = nullptr;
}

picta::ZoMipmapCollection& ZoMipmapCollection::Native() const {
  if (m_pParent == nullptr) {
    throw std::invalid_argument("the collection was disposed");
  }
  return *m_pParent;
}

void ZoMipmapCollection::ReplaceChains() {
  for (const auto& chain : m_Chains) chain->End();
  m_Chains.clear();
  const std::int32_t count = m_pParent->NumMipmaps();
  m_Chains.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    m_Chains.push_back(std::make_shared<ZoChainLifetimes>());
  }
}

bool ZoMipmapCollection::Create(std::int32_t numMipMaps, ZoPixelFormat format,
                                std::int32_t bitsPerPixel, std::int32_t width,
                                std::int32_t height, std::uint32_t redMask,
                                std::uint32_t greenMask, std::uint32_t blueMask,
                                std::uint32_t alphaMask) {
  const bool created = Native().Create(numMipMaps, format, bitsPerPixel, width, height, redMask,
                                       greenMask, blueMask, alphaMask);
  // Runs on failure too, so the list matches whatever the native collection now holds.
  ReplaceChains();
  return created;
}

bool ZoMipmapCollection::Load(const std::u16string& fileName) {
  const bool loaded = Native().Load(fileName.c_str());
  ReplaceChains();
  return loaded;
}

bool ZoMipmapCollection::Save(const std::u16string& fileName) {
  return Native().Save(fileName.c_str(), picta::ZoBitmap::FILE_FORMAT_UNKNOWN);
}

std::int32_t ZoMipmapCollection::NumMipmaps() const { return Native().NumMipmaps(); }

ZoMipmap ZoMipmapCollection::Mipmap(std::int32_t index) const {
  picta::ZoMipmap* chain = Native().Mipmap(index);
  if (chain == nullptr) {
    throw std::out_of_range("no chain of that index in the collection");
  }
  return ZoMipmap(chain, m_Chains.at(static_cast<std::size_t>(index)));
}

void ZoMipmapCollection::Add(ZoMipmap* mipmap) {
  if (mipmap == nullptr || !mipmap->m_Managed) {
    throw std::invalid_argument("mipmap must own its chain");
  }
  picta::ZoMipmapCollection& collection = Native();
  m_Chains.reserve(m_Chains.size() + 1);  // so that nothing can fail once the chain is handed over
  const std::int32_t before = collection.NumMipmaps();
  collection.Add(mipmap->m_pParent);
  // Cleared so that the wrapper's own disposal no longer deletes the chain.
  mipmap->m_Managed = false;
  // With two chains before, a count of three means the chain was kept at index 2, where its
  // lifetime is appended too.
  if (collection.NumMipmaps() > before) {
    m_Chains.push_back(mipmap->m_Chain);
  } else {
    mipmap->m_Chain->End();  // the collection could not keep it and deleted it
  }
}

ZoBitmap ZoMipmapCollection::Bitmap() const { return Mipmap(0).Bitmap(); }

}  // namespace picta::Managed
