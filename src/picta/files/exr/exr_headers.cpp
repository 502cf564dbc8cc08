#include <picta/files/exr/exr_headers.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <picta/platform/byte_reader.h>
#include <picta/platform/os/file_descriptor.h>

namespace picta {
namespace {

constexpr std::uint32_t kMultiPartFlag = 0x1000;
constexpr std::size_t kMostNameBytes = 256;  // 255 characters and the terminating zero

struct FixedType {
  std::string_view name;
  std::uint32_t bytes;
};

// The types whose values the C++ reader reads by their own size.
constexpr FixedType kFixedTypes[] = {
    {"box2i", 16},         {"box2f", 16},    {"chromaticities", 32}, {"compression", 1},
    {"deepImageState", 1}, {"double", 8},    {"envmap", 1},          {"float", 4},
    {"int", 4},            {"keycode", 28},  {"lineOrder", 1},       {"m33f", 36},
    {"m33d", 72},          {"m44f", 64},     {"m44d", 128},          {"rational", 8},
    {"tiledesc", 9},       {"timecode", 8},  {"v2i", 8},             {"v2f", 8},
    {"v2d", 16},           {"v3i", 12},      {"v3f", 12},            {"v3d", 24},
};

// The length of the zero-terminated text that starts the bytes; empty when no zero ends it
// within a name's length.
std::optional<std::size_t> NameLength(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  const void* end = std::memchr(bytes.data(), 0, std::min(bytes.size(), kMostNameBytes));
  if (end == nullptr) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - bytes.data());
}

// A channel list is read entry by entry up to an empty name, each entry a name and 16 bytes.
bool ChannelsFill(std::span<const std::uint8_t> value) {
  std::size_t at = 0;
  for (;;) {
    const std::optional<std::size_t> name = NameLength(value.subspan(at));
    if (!name) return false;
    at += *name + 1;
    if (*name == 0) return at == value.size();
    if (value.size() - at < 16) return false;
    at += 16;
  }
}

// A string vector is read string by string, each after its length, until the value is used up.
bool StringsFill(std::span<const std::uint8_t> value) {
  ByteReader r(value);
  while (r.Ok() && r.Remaining() > 0) {
    const std::int32_t length = r.I32();
    if (!r.Ok() || length < 0) return false;
    r.Skip(static_cast<std::uint64_t>(length));
  }
  return r.Ok();
}

// Whether the value of that type and size, at offset in the file, holds what the reader takes.
bool ValueFits(int descriptor, std::string_view type, std::uint32_t bytes, std::uint64_t offset) {
  for (const FixedType& fixed : kFixedTypes) {
    if (type == fixed.name) return bytes == fixed.bytes;
  }
  const bool channels = type == "chlist", strings = type == "stringvector";
  if (type == "floatvector") return bytes % 4 == 0;
  if (type != "preview" && !channels && !strings) return true;
  // Within the file, as the walk has checked; a preview needs only its two sides.
  std::vector<std::uint8_t> value(type == "preview" ? std::min<std::uint32_t>(bytes, 8) : bytes);
  const os::Transfer t = os::ReadDescriptorAt(descriptor, value.data(), value.size(), offset);
  if (t.Failed || t.Bytes != value.size()) return false;
  if (channels) return ChannelsFill(value);
  if (strings) return StringsFill(value);
  ByteReader r(value);
  const std::uint64_t width = r.U32(), height = r.U32();
  const std::uint64_t room = bytes >= 8 ? (bytes - 8) / 4 : 0;
  return r.Ok() && (width == 0 || height <= room / width) && 8 + width * height * 4 == bytes;
}

}  // namespace

bool ExrHeadersFitFile(int descriptor, std::uint64_t size) {
  // Room for an attribute's name, its type's name and its size.
  std::array<std::uint8_t, 2 * kMostNameBytes + 4> window;
  const auto load = [&](std::uint64_t at) {
    const os::Transfer t = os::ReadDescriptorAt(descriptor, window.data(), window.size(), at);
    return std::span<const std::uint8_t>(window.data(), t.Failed ? 0 : t.Bytes);
  };
  ByteReader start(load(0));
  start.Skip(4);
  const bool parts = (start.U32() & kMultiPartFlag) != 0;
  if (!start.Ok()) return false;
  std::uint64_t at = 8;
  bool headerEmpty = true;
  // The C++ reader keeps the last of two attributes of one name and the other reader the first,
  // so that each would check a different header.
  std::vector<std::string> names;
  for (;;) {
    const std::span<const std::uint8_t> bytes = load(at);
    const std::optional<std::size_t> name = NameLength(bytes);
    if (!name) return false;
    if (*name == 0) {
      at += 1;
      // A single-part file has one header; a file of parts ends with an empty one.
      if (!parts || headerEmpty) return true;
      headerEmpty = true;
      names.clear();
      continue;
    }
    const std::span<const std::uint8_t> typeBytes = bytes.subspan(*name + 1);
    const std::optional<std::size_t> type = NameLength(typeBytes);
    if (!type) return false;
    std::string attribute(reinterpret_cast<const char*>(bytes.data()), *name);
    if (std::find(names.begin(), names.end(), attribute) != names.end()) return false;
    names.push_back(std::move(attribute));
    ByteReader r(bytes, *name + 1 + *type + 1);
    const std::int32_t valueBytes = r.I32();
    if (!r.Ok() || valueBytes < 0) return false;
    at += r.Position();
    const auto declared = static_cast<std::uint32_t>(valueBytes);
    const std::string_view typeName(reinterpret_cast<const char*>(typeBytes.data()), *type);
    if (declared > size - std::min(at, size) || !ValueFits(descriptor, typeName, declared, at)) {
      return false;
    }
    at += declared;
    headerEmpty = false;
  }
}

}  // namespace picta
