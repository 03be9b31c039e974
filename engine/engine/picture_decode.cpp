#include "engine/engine/picture_decode.h"

// libjpeg's headers need size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <string>

namespace pdfdrell::engine {

namespace {

struct Raw {
  ByteVector rgba;
  std::uint32_t width = 0, height = 0;
  int orientation = 1;  // EXIF: 1 upright ... 8
};

bool fits_memory(std::uint32_t w, std::uint32_t h) {
  return std::uint64_t{w} * h * 4 <= kMaxDecoderMemory;
}

Expected<Raw, SignatureImageError> decode_png(ByteSpan bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return make_unexpected(SignatureImageError::decode_failed(image.message));
  if (image.width > kMaxDecodedSide || image.height > kMaxDecodedSide ||
      !fits_memory(image.width, image.height)) {
    png_image_free(&image);
    return make_unexpected(SignatureImageError::too_large());
  }
  if (auto ok = check_decoded_size(image.width, image.height); !ok) {
    png_image_free(&image);
    return make_unexpected(ok.error());
  }
  image.format = PNG_FORMAT_RGBA;
  Raw raw;
  raw.width = image.width;
  raw.height = image.height;
  raw.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, raw.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return make_unexpected(SignatureImageError::decode_failed(std::move(message)));
  }
  return raw;
}

// The EXIF orientation in an APP1 marker, or 1.
int exif_orientation(const std::uint8_t* data, std::size_t size) {
  if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
  const std::uint8_t* tiff = data + 6;
  const std::size_t n = size - 6;
  const bool le = tiff[0] == 'I' && tiff[1] == 'I';
  if (!le && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  auto u16 = [&](std::size_t at) -> std::uint32_t {
    return le ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    return le ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
  };
  const std::uint32_t ifd = u32(4);
  if (ifd > n || n - ifd < 2) return 1;
  const std::uint32_t count = u16(ifd);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + std::size_t{i} * 12;
    if (entry + 12 > n) break;
    if (u16(entry) == 0x0112) {
      const std::uint32_t v = u16(entry + 8);
      return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
    }
  }
  return 1;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool too_large;
};

void jpeg_fail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}
void jpeg_quiet(j_common_ptr, int) {}

// Everything the decoding changes after setjmp lives on the heap, behind a
// pointer set before it, so that a longjmp leaves nothing indeterminate.
struct JpegState {
  jpeg_decompress_struct info;
  JpegError error;
  Raw raw;
  std::vector<std::uint8_t> row;
  bool created = false;
};

Expected<Raw, SignatureImageError> decode_jpeg(ByteSpan bytes) {
  const auto state = std::make_unique<JpegState>();
  JpegState* s = state.get();
  s->info.err = jpeg_std_error(&s->error.manager);
  s->error.manager.error_exit = jpeg_fail;
  s->error.manager.emit_message = jpeg_quiet;
  s->error.too_large = false;
  if (setjmp(s->error.jump)) {
    if (s->created) jpeg_destroy_decompress(&s->info);
    if (s->error.too_large) return make_unexpected(SignatureImageError::too_large());
    return make_unexpected(SignatureImageError::decode_failed(s->error.message));
  }
  jpeg_create_decompress(&s->info);
  s->created = true;
  s->info.mem->max_memory_to_use = static_cast<long>(kMaxDecoderMemory);
  jpeg_mem_src(&s->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&s->info, JPEG_APP0 + 1, 0xffff);
  jpeg_read_header(&s->info, TRUE);
  for (jpeg_saved_marker_ptr m = s->info.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) s->raw.orientation = exif_orientation(m->data, m->data_length);
  }
  const std::uint32_t w = s->info.image_width, h = s->info.image_height;
  if (w > kMaxDecodedSide || h > kMaxDecodedSide || !fits_memory(w, h) ||
      !check_decoded_size(w, h)) {
    jpeg_destroy_decompress(&s->info);
    return make_unexpected(SignatureImageError::too_large());
  }
  const bool cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
  s->info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&s->info);
  const std::size_t components = static_cast<std::size_t>(s->info.output_components);
  s->raw.width = s->info.output_width;
  s->raw.height = s->info.output_height;
  s->raw.rgba.resize(std::size_t{s->raw.width} * s->raw.height * 4);
  s->row.resize(std::size_t{s->raw.width} * components);
  while (s->info.output_scanline < s->info.output_height) {
    JSAMPROW row = s->row.data();
    const std::size_t y = s->info.output_scanline;
    if (jpeg_read_scanlines(&s->info, &row, 1) != 1) break;
    std::uint8_t* out = s->raw.rgba.data() + y * s->raw.width * 4;
    for (std::size_t x = 0; x < s->raw.width; ++x) {
      const std::uint8_t* in = s->row.data() + x * components;
      if (cmyk) {
        // Adobe writes CMYK inverted; white is 255 in every channel.
        out[x * 4 + 0] = static_cast<std::uint8_t>(in[0] * in[3] / 255);
        out[x * 4 + 1] = static_cast<std::uint8_t>(in[1] * in[3] / 255);
        out[x * 4 + 2] = static_cast<std::uint8_t>(in[2] * in[3] / 255);
      } else {
        out[x * 4 + 0] = in[0];
        out[x * 4 + 1] = in[1];
        out[x * 4 + 2] = in[2];
      }
      out[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&s->info);
  jpeg_destroy_decompress(&s->info);
  s->created = false;
  return std::move(s->raw);
}

// Turns the pixels upright by the EXIF orientation.
void upright(Raw& r) {
  if (r.orientation == 1) return;
  const std::uint32_t w = r.width, h = r.height;
  const bool swap = r.orientation >= 5;
  const std::uint32_t nw = swap ? h : w, nh = swap ? w : h;
  ByteVector out(r.rgba.size());
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t nx = x, ny = y;
      switch (r.orientation) {
        case 2: nx = w - 1 - x; break;
        case 3: nx = w - 1 - x; ny = h - 1 - y; break;
        case 4: ny = h - 1 - y; break;
        case 5: nx = y; ny = x; break;
        case 6: nx = h - 1 - y; ny = x; break;
        case 7: nx = h - 1 - y; ny = w - 1 - x; break;
        case 8: nx = y; ny = w - 1 - x; break;
        default: break;
      }
      std::memcpy(&out[(std::size_t{ny} * nw + nx) * 4], &r.rgba[(std::size_t{y} * w + x) * 4], 4);
    }
  }
  r.rgba = std::move(out);
  r.width = nw;
  r.height = nh;
  r.orientation = 1;
}

// One pass of area averaging along one axis, on premultiplied floats.
std::vector<float> average_axis(const std::vector<float>& in, std::uint32_t w, std::uint32_t h,
                                std::uint32_t new_len, bool horizontal) {
  const std::uint32_t old_len = horizontal ? w : h;
  const std::uint32_t other = horizontal ? h : w;
  std::vector<float> out(std::size_t{new_len} * other * 4, 0.0f);
  const double scale = static_cast<double>(old_len) / new_len;
  for (std::uint32_t o = 0; o < other; ++o) {
    for (std::uint32_t n = 0; n < new_len; ++n) {
      const double start = n * scale, end = (n + 1) * scale;
      double acc[4] = {0, 0, 0, 0};
      for (auto i = static_cast<std::uint32_t>(start); i < old_len && i < end; ++i) {
        const double weight = std::min<double>(end, i + 1) - std::max<double>(start, i);
        const std::size_t at = horizontal ? (std::size_t{o} * w + i) * 4 : (std::size_t{i} * w + o) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += weight * in[at + c];
      }
      const std::size_t to =
          horizontal ? (std::size_t{o} * new_len + n) * 4 : (std::size_t{n} * w + o) * 4;
      for (int c = 0; c < 4; ++c) out[to + c] = static_cast<float>(acc[c] / scale);
    }
  }
  return out;
}

void reduce(Raw& r) {
  const auto [nw, nh] = kept_signature_size(r.width, r.height);
  if (nw == r.width && nh == r.height) return;
  // Premultiplied, so that transparent pixels lend no colour to their neighbours.
  std::vector<float> px(r.rgba.size());
  for (std::size_t i = 0; i < r.rgba.size(); i += 4) {
    const float a = r.rgba[i + 3] / 255.0f;
    for (int c = 0; c < 3; ++c) px[i + c] = r.rgba[i + c] * a;
    px[i + 3] = r.rgba[i + 3];
  }
  px = average_axis(px, r.width, r.height, nw, true);
  px = average_axis(px, nw, r.height, nh, false);
  ByteVector out(std::size_t{nw} * nh * 4);
  for (std::size_t i = 0; i < out.size(); i += 4) {
    const float alpha = px[i + 3];
    const float a = alpha / 255.0f;
    for (int c = 0; c < 3; ++c) {
      const float v = a > 0 ? px[i + c] / a : 0.0f;
      out[i + c] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
    out[i + 3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
  }
  r.rgba = std::move(out);
  r.width = nw;
  r.height = nh;
}

Expected<DecodedPicture, SignatureImageError> finish(ByteVector rgba, std::uint32_t w, std::uint32_t h) {
  auto png = encode_png(rgba, w, h);
  if (!png) return make_unexpected(png.error());
  if (png->size() > kMaxPictureBytes) return make_unexpected(SignatureImageError::too_large());
  return DecodedPicture{std::make_shared<const ByteVector>(std::move(*png)),
                        std::make_shared<const ByteVector>(std::move(rgba)), w, h};
}

bool covers(const DecodedPicture& p) {
  return p.rgba && p.rgba->size() >= std::size_t{p.width} * p.height * 4;
}

}  // namespace

Expected<ByteVector, SignatureImageError> encode_png(const ByteVector& rgba, std::uint32_t width,
                                                     std::uint32_t height) {
  if (rgba.size() < std::size_t{width} * height * 4) return make_unexpected(SignatureImageError::too_large());
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
    return make_unexpected(SignatureImageError::decode_failed(image.message));
  ByteVector out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
    return make_unexpected(SignatureImageError::decode_failed(image.message));
  out.resize(size);
  return out;
}

Expected<DecodedPicture, SignatureImageError> decode_picture(ByteSpan bytes) {
  auto format = check_picture_bytes(bytes);
  if (!format) return make_unexpected(format.error());
  auto raw = *format == PictureFormat::Png ? decode_png(bytes) : decode_jpeg(bytes);
  if (!raw) return make_unexpected(raw.error());
  upright(*raw);
  reduce(*raw);
  return finish(std::move(raw->rgba), raw->width, raw->height);
}

Expected<DecodedPicture, SignatureImageError> prepare_signature_image(const DecodedPicture& picture,
                                                                      double white_level,
                                                                      double fade_width) {
  if (!covers(picture)) return make_unexpected(SignatureImageError::too_large());
  const double fade = fade_width < 1 ? 1 : fade_width;
  ByteVector px(picture.rgba->begin(), picture.rgba->begin() + std::size_t{picture.width} * picture.height * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    const int hi = std::max({px[i], px[i + 1], px[i + 2]});
    const int lo = std::min({px[i], px[i + 1], px[i + 2]});
    const double lightness = (hi + lo) / 2.0;
    const double coverage = std::clamp((white_level - lightness) / fade, 0.0, 1.0);
    px[i + 3] = static_cast<std::uint8_t>(std::lround(px[i + 3] * coverage));
  }
  return finish(std::move(px), picture.width, picture.height);
}

Expected<DecodedPicture, SignatureImageError> knock_out_white(const DecodedPicture& picture,
                                                              std::uint8_t white, double softness) {
  if (!covers(picture)) return make_unexpected(SignatureImageError::too_large());
  const double s = softness < 2 ? 1 : softness;
  ByteVector px(picture.rgba->begin(), picture.rgba->begin() + std::size_t{picture.width} * picture.height * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    const int lo = std::min({px[i], px[i + 1], px[i + 2]});
    const double keep = std::clamp((white - lo) / s, 0.0, 1.0);
    px[i + 3] = static_cast<std::uint8_t>(std::lround(px[i + 3] * keep));
  }
  return finish(std::move(px), picture.width, picture.height);
}

Expected<RgbaBitmap, std::string> decode_image_to_rgba(const Session&, ByteSpan bytes) {
  auto picture = decode_picture(bytes);
  if (!picture) return make_unexpected(picture.error().text());
  return RgbaBitmap{std::move(picture->rgba), picture->width, picture->height};
}

}  // namespace pdfdrell::engine
