/*
 * Turns one large icon into a set of smaller ones, either by averaging the pixels of a loaded
 * photo image or by finding ready-drawn files beside the icon file. For the first way the photo's
 * pixels are copied once into plain RGBA memory, shrunk from there for each size and given back to
 * Tk as new photo images. Both ways are all or nothing: a failure part way gives the original
 * image or an empty list, not a partial set. New images live in the interpreter until deleted
 * there, so the caller has to delete those it does not use.
 */
#include "app/icon_sizes.h"

#include <tk.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace brelquin {
namespace {

// Rows follow each other without padding, so pixel (x, y) starts at byte (y * width + x) * 4;
// shrink() and new_photo() rely on it.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // row by row, 4 bytes a pixel
};

Pixels read_photo(Tk_PhotoHandle photo) {
  Tk_PhotoImageBlock block;
  Tk_PhotoGetImage(photo, &block);
  Pixels pixels{block.width, block.height, {}};
  pixels.rgba.resize(static_cast<std::size_t>(block.width) * block.height * 4);
  for (int y = 0; y < block.height; ++y) {
    for (int x = 0; x < block.width; ++x) {
      // Tk describes its own layout: rows may be padded (pitch) and channels may come in another
      // order (offset), so whole rows cannot simply be copied.
      const unsigned char* in = block.pixelPtr + y * block.pitch + x * block.pixelSize;
      unsigned char* out = &pixels.rgba[(static_cast<std::size_t>(y) * block.width + x) * 4];
      for (int channel = 0; channel < 4; ++channel) out[channel] = in[block.offset[channel]];
    }
  }
  return pixels;
}

// `from` shrunk to `width` x `height`: each pixel averages the pixels it
// covers, their colours weighted by their opacity, so transparent pixels
// lend no colour to the edges.
Pixels shrink(const Pixels& from, int width, int height) {
  Pixels to{width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    const int top = y * from.height / height;
    // The source rows run from top up to, but not including, bottom. From 100 rows to 64, row 0
    // covers source row 0 and row 1 covers rows 1 and 2. The max keeps at least one row in the
    // range, so count below is not zero.
    const int bottom = std::max(top + 1, (y + 1) * from.height / height);
    for (int x = 0; x < width; ++x) {
      const int left = x * from.width / width;
      const int right = std::max(left + 1, (x + 1) * from.width / width);
      std::array<unsigned long, 4> sum{};
      for (int sy = top; sy < bottom; ++sy) {
        for (int sx = left; sx < right; ++sx) {
          const unsigned char* in = &from.rgba[(static_cast<std::size_t>(sy) * from.width + sx) * 4];
          for (int channel = 0; channel < 3; ++channel) sum[channel] += in[channel] * in[3];
          sum[3] += in[3];
        }
      }
      const unsigned long count = static_cast<unsigned long>(bottom - top) * (right - left);
      unsigned char* out = &to.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // Adding half the divisor rounds to the nearest value. An opaque pixel of red 200 averaged
      // with a fully transparent one keeps red 200, at opacity (255 + 1) / 2 = 128. Where nothing
      // covered has any opacity, colour 0 avoids a division by zero.
      for (int channel = 0; channel < 3; ++channel)
        out[channel] = static_cast<unsigned char>(sum[3] ? (sum[channel] + sum[3] / 2) / sum[3] : 0);
      out[3] = static_cast<unsigned char>((sum[3] + count / 2) / count);
    }
  }
  return to;
}

tk::Obj new_photo(const tk::Interp& tk, const Pixels& pixels) {
  const tk::Obj image = tk.call({"image", "create", "photo", "-width", tk::Obj::number(pixels.width),
                                 "-height", tk::Obj::number(pixels.height)});
  Tk_PhotoHandle photo = Tk_FindPhoto(tk.raw(), image.str().c_str());
  Tk_PhotoImageBlock block;
  block.pixelPtr = const_cast<unsigned char*>(pixels.rgba.data());
  block.width = pixels.width;
  block.height = pixels.height;
  block.pitch = pixels.width * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  // Tk copies the block into the photo, so `pixels` may go afterwards. COMPOSITE_SET stores the
  // opacity as given instead of blending with what the photo held.
  if (!photo || Tk_PhotoPutBlock(tk.raw(), photo, &block, 0, 0, pixels.width, pixels.height,
                                 TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    // Dropping the Tcl object does not delete the image, so it is deleted by name before the
    // throw.
    tk.try_call({"image", "delete", image});
    throw tk::TclError("cannot make an icon copy");
  }
  return image;
}

}  // namespace

std::vector<tk::Obj> icon_images(const tk::Interp& tk, const tk::Obj& image) {
  Tk_PhotoHandle photo = Tk_FindPhoto(tk.raw(), image.str().c_str());
  if (!photo) return {image};
  int width = 0, height = 0;
  Tk_PhotoGetSize(photo, &width, &height);
  const int longer = std::max(width, height);
  if (longer <= ICON_SIZES[0]) return {image};
  const Pixels pixels = read_photo(photo);
  std::vector<tk::Obj> copies;
  try {
    for (const int size : ICON_SIZES) {
      // The longer side becomes `size` and the other keeps the proportion: 256x192 at 64 gives
      // 64x48. A very thin image, such as 300x2, would round down to height 0 without the max.
      copies.push_back(new_photo(tk, shrink(pixels, std::max(1, width * size / longer),
                                            std::max(1, height * size / longer))));
    }
  } catch (const tk::TclError&) {
    for (const tk::Obj& copy : copies) tk.try_call({"image", "delete", copy});
    // The same object goes back, not a new one: set_first_icon() compares pointers to tell whether
    // copies were made.
    return {image};
  }
  return copies;
}

std::vector<std::string> icon_size_files(const std::string& path) {
  static constexpr std::string_view THEME_SIZE = "/256x256/";
  static constexpr std::string_view PNG = ".png";
  // The last match is the one replaced, so an earlier folder of that name in the path stays as it
  // is.
  const std::size_t theme = path.rfind(THEME_SIZE);
  if (theme == std::string::npos && !path.ends_with(PNG)) return {};
  std::vector<std::string> files;
  for (const int size : ICON_SIZES) {
    const std::string n = std::to_string(size);
    std::string file;
    if (theme != std::string::npos)
      file = path.substr(0, theme) + "/" + n + "x" + n + "/" + path.substr(theme + THEME_SIZE.size());
    else
      file = path.substr(0, path.size() - PNG.size()) + "-" + n + std::string(PNG);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return {};
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace brelquin
