#include "engine/filters/detail/g4_encoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace pdfdrell::filters::detail {
namespace {

// An in-memory file for libtiff to write into.
struct MemoryFile {
  ByteVector bytes;
  std::uint64_t pos = 0;
};

tmsize_t mem_read(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  if (n < 0 || f->pos >= f->bytes.size()) return 0;
  const std::size_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), f->bytes.size() - f->pos);
  std::memcpy(buf, f->bytes.data() + f->pos, take);
  f->pos += take;
  return static_cast<tmsize_t>(take);
}

tmsize_t mem_write(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  if (n < 0) return -1;
  const std::uint64_t end = f->pos + static_cast<std::uint64_t>(n);
  try {
    if (end > f->bytes.size()) f->bytes.resize(end);
  } catch (...) {
    return -1;  // libtiff is C: nothing may unwind through it
  }
  std::memcpy(f->bytes.data() + f->pos, buf, static_cast<std::size_t>(n));
  f->pos = end;
  return n;
}

toff_t mem_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = f->pos;
  if (whence == SEEK_END) base = f->bytes.size();
  f->pos = base + off;
  return f->pos;
}

int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int mem_map(thandle_t, void**, toff_t*) { return 0; }
void mem_unmap(thandle_t, void*, toff_t) {}

void quiet_handler(const char*, const char*, va_list) {}

// libtiff's handlers are process-wide; turning them off once keeps its
// messages off standard error.
void silence_libtiff() {
  static const bool done = [] {
    TIFFSetErrorHandler(quiet_handler);
    TIFFSetWarningHandler(quiet_handler);
    return true;
  }();
  (void)done;
}

}  // namespace

std::optional<ByteVector> g4_encode_rows(ByteSpan rows, std::uint32_t width, std::uint32_t height) {
  silence_libtiff();
  MemoryFile file;
  TIFF* tif = TIFFClientOpen("g4", "w", &file, mem_read, mem_write, mem_seek, mem_close, mem_size,
                             mem_map, mem_unmap);
  if (tif == nullptr) return std::nullopt;
  const std::size_t row_bytes = (std::size_t{width} + 7) / 8;
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) == 1 &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) == 1 &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
            TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height) == 1 &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
            TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, 0) == 1;
  // libtiff may scribble on the row it is given, so each row goes through a copy.
  ByteVector row(row_bytes);
  for (std::uint32_t y = 0; ok && y < height; ++y) {
    std::memcpy(row.data(), rows.data() + std::size_t{y} * row_bytes, row_bytes);
    ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
  }
  ok = ok && TIFFFlushData(tif) == 1;
  std::uint64_t* offsets = nullptr;
  std::uint64_t* counts = nullptr;
  ok = ok && TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) == 1 &&
       TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) == 1 && offsets != nullptr &&
       counts != nullptr;
  std::optional<ByteVector> strip;
  if (ok && offsets[0] <= file.bytes.size() && counts[0] <= file.bytes.size() - offsets[0]) {
    strip.emplace(file.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[0]),
                  file.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[0] + counts[0]));
  }
  TIFFClose(tif);
  return strip;
}

}  // namespace pdfdrell::filters::detail
