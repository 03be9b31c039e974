#include "engine/filters/tests/jbig2_test_support.h"

#include <jbig2.h>

#include <cstdint>

namespace pdfdrell::filters::testing {

namespace {

void collect_message(void* data, const char* msg, Jbig2Severity severity, std::uint32_t) {
  if (severity == JBIG2_SEVERITY_DEBUG || severity == JBIG2_SEVERITY_INFO) return;
  static_cast<std::vector<std::string>*>(data)->push_back(msg ? msg : "");
}

}  // namespace

std::optional<DecodedPage> decode_with_jbig2dec(ByteSpan data, ByteSpan globals) {
  DecodedPage page;
  Jbig2GlobalCtx* global_ctx = nullptr;
  if (!globals.empty()) {
    Jbig2Ctx* gctx =
        jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, collect_message, &page.messages);
    if (!gctx) return std::nullopt;
    if (jbig2_data_in(gctx, globals.data(), globals.size()) < 0) {
      jbig2_ctx_free(gctx);
      return std::nullopt;
    }
    global_ctx = jbig2_make_global_ctx(gctx);
  }
  Jbig2Ctx* ctx =
      jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, global_ctx, collect_message, &page.messages);
  std::optional<DecodedPage> result;
  if (ctx) {
    if (jbig2_data_in(ctx, data.data(), data.size()) >= 0) {
      jbig2_complete_page(ctx);
      if (Jbig2Image* image = jbig2_page_out(ctx)) {
        page.width = image->width;
        page.height = image->height;
        page.pixels.resize(static_cast<std::size_t>(image->width) * image->height);
        for (std::uint32_t y = 0; y < image->height; ++y) {
          const std::uint8_t* row = image->data + static_cast<std::size_t>(y) * image->stride;
          for (std::uint32_t x = 0; x < image->width; ++x) {
            page.pixels[static_cast<std::size_t>(y) * image->width + x] =
                (row[x / 8] >> (7 - x % 8)) & 1;
          }
        }
        jbig2_release_page(ctx, image);
        result = std::move(page);
      }
    }
    jbig2_ctx_free(ctx);
  }
  if (global_ctx) jbig2_global_ctx_free(global_ctx);
  return result;
}

std::vector<std::uint8_t> expected_pixels(const BilevelImage& image) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width) * image.height);
  const std::size_t row_bytes = (image.width + 7) / 8;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const int sample = (image.data[y * row_bytes + x / 8] >> (7 - x % 8)) & 1;
      pixels[static_cast<std::size_t>(y) * image.width + x] = static_cast<std::uint8_t>(1 - sample);
    }
  }
  return pixels;
}

MqTestDecoder::MqTestDecoder(ByteSpan data) : data_(data) {
  c_ = static_cast<std::uint32_t>(byte_at(0)) << 16;
  byte_in();
  c_ <<= 7;
  ct_ -= 7;
  a_ = 0x8000;
}

void MqTestDecoder::byte_in() {
  if (byte_at(bp_) == 0xFF) {
    if (byte_at(bp_ + 1) > 0x8F) {
      c_ += 0xFF00;
      ct_ = 8;
    } else {
      ++bp_;
      c_ += static_cast<std::uint32_t>(byte_at(bp_)) << 9;
      ct_ = 7;
    }
  } else {
    ++bp_;
    c_ += static_cast<std::uint32_t>(byte_at(bp_)) << 8;
    ct_ = 8;
  }
}

int MqTestDecoder::decode(MqContext& state) {
  const MqStateRow& row = kMqStateTable[state & 0x7F];
  int mps = state >> 7;
  int index = state & 0x7F;
  int d;
  a_ -= row.qe;
  auto lps = [&] {
    d = 1 - mps;
    if (row.switch_mps) mps = 1 - mps;
    index = row.nlps;
  };
  auto more = [&] {
    d = mps;
    index = row.nmps;
  };
  bool renormalise = true;
  if ((c_ >> 16) < row.qe) {
    if (a_ < row.qe) more(); else lps();
    a_ = row.qe;
  } else {
    c_ -= row.qe << 16;
    if (a_ & 0x8000) {
      d = mps;
      renormalise = false;
    } else if (a_ < row.qe) {
      lps();
    } else {
      more();
    }
  }
  if (renormalise) {
    do {
      if (ct_ == 0) byte_in();
      a_ <<= 1;
      c_ <<= 1;
      --ct_;
    } while ((a_ & 0x8000) == 0);
    state = static_cast<MqContext>((mps << 7) | index);
  }
  return d;
}

std::optional<std::int32_t> MqTestDecoder::decode_integer(IntegerContexts& contexts) {
  unsigned prev = 1;
  auto bit = [&] {
    const int d = decode(contexts[prev]);
    prev = prev < 256 ? (prev << 1) | d : (((prev << 1) | d) & 511) | 256;
    return d;
  };
  const int s = bit();
  unsigned bits;
  std::int64_t offset;
  if (!bit()) { bits = 2; offset = 0; }
  else if (!bit()) { bits = 4; offset = 4; }
  else if (!bit()) { bits = 6; offset = 20; }
  else if (!bit()) { bits = 8; offset = 84; }
  else if (!bit()) { bits = 12; offset = 340; }
  else { bits = 32; offset = 4436; }
  std::uint64_t v = 0;
  for (unsigned i = 0; i < bits; ++i) v = (v << 1) | static_cast<unsigned>(bit());
  const std::int64_t magnitude = static_cast<std::int64_t>(v) + offset;
  if (s && magnitude == 0) return std::nullopt;
  return static_cast<std::int32_t>(s ? -magnitude : magnitude);
}

std::uint32_t MqTestDecoder::decode_symbol_id(std::span<MqContext> contexts,
                                              unsigned code_length) {
  std::uint32_t prev = 1;
  for (unsigned i = 0; i < code_length; ++i) prev = (prev << 1) | decode(contexts[prev]);
  return prev - (1u << code_length);
}

std::vector<int> MqTestDecoder::decode_integer_bits(IntegerContexts& contexts,
                                                    std::size_t count) {
  std::vector<int> bits;
  unsigned prev = 1;
  for (std::size_t i = 0; i < count; ++i) {
    const int d = decode(contexts[prev]);
    prev = prev < 256 ? (prev << 1) | d : (((prev << 1) | d) & 511) | 256;
    bits.push_back(d);
  }
  return bits;
}

std::uint32_t read_u32_be(ByteSpan bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::optional<std::vector<ParsedSegment>> parse_segments(ByteSpan bytes) {
  std::vector<ParsedSegment> segments;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 6) return std::nullopt;
    ParsedSegment s;
    s.number = read_u32_be(bytes, at);
    s.type = bytes[at + 4] & 0x3F;
    const std::uint8_t flags = bytes[at + 5];
    s.retain = flags & 1;
    const unsigned count = flags >> 5;
    at += 6;
    if (count > 4 || bytes.size() - at < count + 5) return std::nullopt;
    for (unsigned i = 0; i < count; ++i) {
      s.references.emplace_back(bytes[at + i], ((flags >> (i + 1)) & 1) != 0);
    }
    at += count;
    s.page = bytes[at];
    const std::uint32_t length = read_u32_be(bytes, at + 1);
    at += 5;
    if (bytes.size() - at < length) return std::nullopt;
    s.data.assign(bytes.begin() + at, bytes.begin() + at + length);
    at += length;
    segments.push_back(std::move(s));
  }
  return segments;
}

void TestImage::set_black(std::uint32_t x, std::uint32_t y) {
  const std::size_t row_bytes = (width + 7) / 8;
  bytes[y * row_bytes + x / 8] &= static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
}

TestImage white_image(std::uint32_t width, std::uint32_t height) {
  TestImage t;
  t.width = width;
  t.height = height;
  t.bytes.assign(static_cast<std::size_t>(height) * ((width + 7) / 8), 0xFF);
  return t;
}

TestImage random_image(std::uint32_t width, std::uint32_t height, double black,
                       std::uint32_t seed) {
  TestImage t = white_image(width, height);
  std::mt19937 rng(seed);
  std::bernoulli_distribution is_black(black);
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : t.bytes) b = static_cast<std::uint8_t>(byte(rng));
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t row_bytes = (width + 7) / 8;
      std::uint8_t& b = t.bytes[y * row_bytes + x / 8];
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
      if (is_black(rng)) b &= static_cast<std::uint8_t>(~mask); else b |= mask;
    }
  }
  return t;
}

void draw_glyph(TestImage& image, const std::vector<std::string>& glyph, std::uint32_t x,
                std::uint32_t y) {
  for (std::size_t r = 0; r < glyph.size(); ++r) {
    for (std::size_t c = 0; c < glyph[r].size(); ++c) {
      if (glyph[r][c] == '#') {
        const auto px = static_cast<std::uint32_t>(x + c);
        const auto py = static_cast<std::uint32_t>(y + r);
        if (px < image.width && py < image.height) image.set_black(px, py);
      }
    }
  }
}

TestImage text_page(std::uint32_t width, std::uint32_t height, unsigned alphabet,
                    std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<std::string>> glyphs;
  for (unsigned g = 0; g < alphabet; ++g) {
    const unsigned w = 4 + rng() % 8;
    const unsigned h = 6 + rng() % 8;
    // A frame keeps each glyph one connected component.
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (unsigned r = 0; r < h; ++r) {
      for (unsigned c = 0; c < w; ++c) {
        if (r == 0 || c == 0 || rng() % 3 == 0) rows[r][c] = '#';
      }
    }
    glyphs.push_back(rows);
  }
  TestImage page = white_image(width, height);
  const std::uint32_t line_height = 18;
  for (std::uint32_t y = 4; y + line_height < height; y += line_height) {
    std::uint32_t x = 4;
    while (x + 16 < width) {
      const auto& glyph = glyphs[rng() % glyphs.size()];
      // Descenders: some glyphs sit lower so that bottoms differ within a line.
      const std::uint32_t drop = rng() % 4 == 0 ? 2 : 0;
      draw_glyph(page, glyph, x, y + 14 - static_cast<std::uint32_t>(glyph.size()) + drop);
      x += static_cast<std::uint32_t>(glyph[0].size()) + 1 + rng() % 3;
      if (rng() % 9 == 0) x += 6;
    }
  }
  return page;
}

}  // namespace pdfdrell::filters::testing
