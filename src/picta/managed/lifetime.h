// How a view learns that the native object it reaches is gone: the owner of the object holds a
// ZoLifetime, each view a ZoLifeLink copied from it, and a view asks Alive() before every use.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace picta::Managed {

class ZoLifeLink {
 public:
  // Not tracked: a view made over a bare pointer, whose owner the caller keeps alive.
  ZoLifeLink() = default;
  bool Alive() const { return !tracked_ || !token_.expired(); }

 private:
  friend class ZoLifetime;
  explicit ZoLifeLink(std::weak_ptr<const char> token) : token_(std::move(token)), tracked_(true) {}

  std::weak_ptr<const char> token_;
  bool tracked_ = false;
};

class ZoLifetime {
 public:
  ZoLifetime() : token_(std::make_shared<char>()) {}
  ZoLifeLink Link() const { return ZoLifeLink(token_); }
  // Every link made so far, and every link made from now on, reports the object gone.
  void End() { token_.reset(); }

 private:
  std::shared_ptr<const char> token_;
};

// One native mipmap chain as the wrappers know it: whether it still exists, and a lifetime per
// level, so that a view of a level that a rebuild replaced knows it as well.
class ZoChainLifetimes {
 public:
  bool Alive() const { return alive_; }
  // The chain was deleted: every level view made of it is gone.
  void End() {
    alive_ = false;
    levels_.clear();
  }
  // The levels from first on were replaced.
  void Replaced(std::size_t first) {
    if (first < levels_.size()) levels_.resize(first);
  }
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
