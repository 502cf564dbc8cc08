#include <picta/core/file_name.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <picta/core/path_resolver.h>

namespace basalt {
namespace {

constexpr char16_t kSeparator = u'\\';
constexpr std::u16string_view kRedirect = u"$REDIRECT::";
constexpr std::u16string_view kDataRoot = u"$DATA_ROOT::";
// The macros recognised at the start of a path, in the order they are tried.
constexpr std::u16string_view kMacros[] = {kDataRoot, u"$DATA_EFFECTS::", u"$MY_DOCUMENTS::",
                                           u"$MY_APP_DOCUMENTS::"};

// The text at text when its terminator lies within limit characters.
std::optional<std::u16string_view> BoundedText(const char16_t* text, std::size_t limit) {
  if (text == nullptr) return std::u16string_view();
  for (std::size_t i = 0; i < limit; ++i) {
    if (text[i] == 0) return std::u16string_view(text, i);
  }
  return std::nullopt;
}

// The resolver's answer for key; empty when an answer is too long for any name.
std::optional<std::u16string> Ask(std::u16string_view key) {
  const std::u16string zeroTerminated(key);
  const auto answer = BoundedText(GetPathResolver()(zeroTerminated.c_str()), kFileNameChars);
  if (!answer) return std::nullopt;
  return std::u16string(*answer);
}

bool IsComponentEnd(std::u16string_view path, std::size_t at) {
  return at == path.size() || path[at] == kSeparator;
}

// Removes the leftmost ".." that can be undone together with its preceding component and the
// separators before both; false when there is none. A ".." never undoes another "..", which
// could only be one that stayed because nothing precedes it.
bool RemoveOneParentStep(std::u16string& path) {
  for (std::size_t at = path.find(u"..", 1); at != std::u16string::npos;
       at = path.find(u"..", at + 1)) {
    if (path[at - 1] != kSeparator || !IsComponentEnd(path, at + 2) || at < 2) continue;
    const std::size_t before = path.rfind(kSeparator, at - 2);
    if (before == std::u16string::npos) continue;
    const std::u16string_view component(path.data() + before + 1, at - 1 - (before + 1));
    if (component.empty() || component == u"..") continue;
    path.erase(before, at + 2 - before);
    return true;
  }
  return false;
}

std::u16string Normalised(std::u16string_view source) {
  std::u16string path(source);
  std::replace(path.begin(), path.end(), u'/', kSeparator);

  // The first two characters always stay, so that a leading "\\" survives.
  std::u16string collapsed;
  collapsed.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i >= 2 && path[i] == kSeparator && collapsed.back() == kSeparator) continue;
    collapsed.push_back(path[i]);
  }
  path = std::move(collapsed);

  while (RemoveOneParentStep(path)) {
  }

  for (std::size_t at = 1; at < path.size();) {
    if (path[at] == u'.' && path[at - 1] == kSeparator && IsComponentEnd(path, at + 1)) {
      path.erase(at - 1, 2);
    } else {
      ++at;
    }
  }

  while (!path.empty() && path.back() == kSeparator) path.pop_back();
  return path;
}

std::optional<std::u16string> Expanded(std::u16string_view source, bool redirect) {
  if (redirect) {
    std::u16string key(kRedirect);
    key += Normalised(source);
    auto answer = Ask(key);
    if (!answer || !answer->empty()) return answer;
  }

  // Only one macro is expanded per path: after "~" a macro is ordinary text.
  const bool tilde = !source.empty() && source[0] == u'~';
  std::u16string target;
  if (tilde) {
    auto root = Ask(kDataRoot);
    if (!root) return std::nullopt;
    target = *root;
    target += source.substr(1);
  } else {
    target = source;
  }
  target = Normalised(target);

  for (std::u16string_view macro : kMacros) {
    if (tilde || !target.starts_with(macro)) continue;
    auto joined = Ask(macro);
    if (!joined) return std::nullopt;
    const std::u16string_view rest = std::u16string_view(target).substr(macro.size());
    if (!rest.starts_with(kSeparator)) joined->push_back(kSeparator);
    *joined += rest;
    return Normalised(*joined);
  }
  return Normalised(target);
}

// Copies text into target and zero-fills the rest; false, with target empty, when it does not
// fit.
bool Store(const std::optional<std::u16string>& text, char16_t* target, std::uint32_t chars) {
  const bool fits = text && text->size() < chars;
  std::fill(target, target + chars, char16_t{0});
  if (fits) std::copy(text->begin(), text->end(), target);
  return fits;
}

}  // namespace

ZoFileName::ZoFileName(const char16_t* path) {
  const auto text = BoundedText(path, kFileNameChars);
  fits_ = text.has_value();
  if (fits_) std::copy(text->begin(), text->end(), text_.begin());
}

char16_t* ZoFileName::Resolve(char16_t* out, bool redirect) const {
  if (out == nullptr) return nullptr;
  if (!fits_) {
    Store(std::nullopt, out, kFileNameChars);
    return nullptr;
  }
  return ExpandPathMacros(Text(), out, kFileNameChars, redirect) ? out : nullptr;
}

bool ExpandPathMacros(const char16_t* source, char16_t* target, std::uint32_t targetChars,
                      bool redirect) {
  if (target == nullptr || targetChars == 0) return false;
  const auto text = BoundedText(source, kFileNameChars);
  return Store(text ? Expanded(*text, redirect) : std::nullopt, target, targetChars);
}

bool NormalisePath(char16_t* path) {
  if (path == nullptr) return false;
  const auto text = BoundedText(path, kFileNameChars);
  if (!text) return false;
  // Normalising never lengthens a path, so the result fits where the text was.
  const std::size_t length = text->size();
  const std::u16string result = Normalised(*text);
  std::fill(std::copy(result.begin(), result.end(), path), path + length, char16_t{0});
  return true;
}

char16_t* PathFolder(const char16_t* path, char16_t* out) {
  if (out == nullptr) return nullptr;
  const auto text = BoundedText(path, kFileNameChars);
  if (!Store(text ? std::optional<std::u16string>(*text) : std::nullopt, out, kFileNameChars)) {
    return nullptr;
  }
  for (std::size_t i = text->size(); i-- > 1;) {
    if (out[i] == kSeparator) {
      std::fill(out + i, out + kFileNameChars, char16_t{0});
      break;
    }
  }
  return out;
}

}  // namespace basalt
