/// @file
/// How a view learns that the native object it reaches is gone: the owner of the object holds a
/// ZoLifetime, each view a ZoLifeLink copied from it, and a view asks Alive() before every use.
/// The object API's wrappers do this themselves; a caller meets ZoLifeLink only in the view
/// constructors, where a default link means "not tracked".
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace picta::Managed {

/// A view's link to the lifetime of the object it reaches. Copies may be used from any thread.
class ZoLifeLink {
 public:
  /// Not tracked: a view made over a bare pointer, whose owner the caller keeps alive.
  ZoLifeLink() = default;
  /// False once the ZoLifetime this link was made from has ended; always true when not
  /// tracked.
  bool Alive() const { return !tracked_ || !token_.expired(); }

 private:
  friend class ZoLifetime;
  explicit ZoLifeLink(std::weak_ptr<const char> token) : token_(std::move(token)), tracked_(true) {}

  std::weak_ptr<const char> token_;
  bool tracked_ = false;
};

/// The lifetime of one native object, held by its owner.
class ZoLifetime {
 public:
  /// A lifetime that has not ended.
  ZoLifetime() : token_(std::make_shared<char>()) {}
  /// A tracked link to this lifetime.
  ZoLifeLink Link() const { return ZoLifeLink(token_); }
  /// Every link made so far, and every link made from now on, reports the object gone.
  void End() { token_.reset(); }

 private:
  std::shared_ptr<const char> token_;
};

/// One native mipmap chain as the wrappers know it: whether it still exists, and a lifetime per
/// level, so that a view of a level that a rebuild replaced knows it as well. Not safe to use
/// from two threads at once.
class ZoChainLifetimes {
 public:
  /// False once End was called.
  bool Alive() const { return alive_; }
  /// The chain was deleted: every level view made of it is gone.
  void End() {
    alive_ = false;
    levels_.clear();
  }
  /// The levels from first on were replaced: their links report them gone.
  void Replaced(std::size_t first) {
    if (first < levels_.size()) levels_.resize(first);
  }
  /// A link to level index; already gone once the chain has ended.
  ZoLifeLink Level(std::size_t index) {
    if (!alive_) return ZoLifetime().Link();  // born expired: the temporary dies at once
    if (levels_.size() <= index) levels_.resize(index + 1);
    return levels_[index].Link();
  }

 private:
  bool alive_ = true;
  std::vector<ZoLifetime> levels_;
};

}  // namespace picta::Managed
