// A new version of a file written under a sibling name and put in place only when complete, so
// that a failure leaves the old file as it was.
#pragma once

#include <string>

namespace picta {

class ZoFileReplacement {
 public:
  // target is the native path of the file to replace; a symbolic link stands for the file it
  // leads to, which is replaced in its own folder. The copy to write is that file's name with
  // suffix appended; whatever is left under that name is removed first.
  ZoFileReplacement(const std::string& target, const char* suffix);
  // A copy already made under a name of its own (an exclusive, unique sibling) for target, a
  // resolved native path.
  ZoFileReplacement(std::string copy, std::string target);
  // Removes the sibling unless Commit put it in place.
  ~ZoFileReplacement();
  ZoFileReplacement(const ZoFileReplacement&) = delete;
  ZoFileReplacement& operator=(const ZoFileReplacement&) = delete;

  const std::string& Copy() const { return copy_; }

  // The finished copy takes the target's permission bits (and, with keepModifiedTime, the
  // target's modification time as both of its times) when a target exists, then the target's
  // name. False when that fails; the target is then unchanged.
  bool Commit(bool keepModifiedTime);

 private:
  std::string copy_;
  std::string target_;
  bool committed_ = false;
};

// True when something exists at the native path and its owner may not write it.
bool IsReadOnlyFile(const std::string& path);

}  // namespace picta
