// A program outside picta's tree: loads a picture, halves it and saves it as PNG.
//   picta_consumer input output.png
#include <cstdio>
#include <string>

#include <picta/managed/bitmap.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s input output.png\n", argv[0]);
    return 2;
  }
  // File names are UTF-16; these are plain ASCII.
  const std::string in = argv[1], out = argv[2];
  picta::Managed::ZoBitmap bitmap(std::u16string(in.begin(), in.end()));
  if (!bitmap.IsValid()) return 1;
  const std::int32_t width = bitmap.Width(), height = bitmap.Height();
  if (!bitmap.Resize(width / 2, height / 2, true)) return 1;
  if (!bitmap.Save(std::u16string(out.begin(), out.end()))) return 1;
  std::printf("%d x %d -> %d x %d\n", width, height, bitmap.Width(), bitmap.Height());
  return 0;
}
