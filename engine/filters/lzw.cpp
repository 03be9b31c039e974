#include "engine/filters/lzw.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/base/keyed_hash.h"

namespace pdfdrell::filters {
namespace {

constexpr std::string_view kFilter = "LZWDecode";
constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kTableSize = 4096;

unsigned code_width(unsigned next, unsigned early) {
  const unsigned v = next + early;
  if (v < 512) return 9;
  if (v < 1024) return 10;
  if (v < 2048) return 11;
  return 12;
}

struct DecodeTable {
  std::array<std::uint16_t, kTableSize> prefix;
  std::array<std::uint8_t, kTableSize> last;
  std::array<std::uint8_t, kTableSize> first;
  std::array<std::uint16_t, kTableSize> length;
};

class BitReader {
 public:
  explicit BitReader(ByteSpan data) : data_(data) {}
  // False when fewer than `width` bits remain.
  bool read(unsigned width, unsigned& code) {
    while (count_ < width) {
      if (pos_ >= data_.size()) return false;
      buffer_ = (buffer_ << 8) | data_[pos_++];
      count_ += 8;
    }
    count_ -= width;
    code = static_cast<unsigned>(buffer_ >> count_) & ((1u << width) - 1);
    return true;
  }

 private:
  ByteSpan data_;
  std::size_t pos_ = 0;
  std::uint64_t buffer_ = 0;
  unsigned count_ = 0;
};

class BitWriter {
 public:
  explicit BitWriter(ByteVector& out) : out_(out) {}
  void write(unsigned code, unsigned width) {
    buffer_ = (buffer_ << width) | code;
    count_ += width;
    while (count_ >= 8) {
      count_ -= 8;
      out_.push_back(static_cast<std::uint8_t>(buffer_ >> count_));
    }
  }
  void finish() {
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_ << (8 - count_)));
    count_ = 0;
  }

 private:
  ByteVector& out_;
  std::uint64_t buffer_ = 0;
  unsigned count_ = 0;
};

// (code, byte) -> code, open addressing. A generation stamp empties it at a
// clear code without touching the slots.
class EncodeDictionary {
 public:
  EncodeDictionary() : slots_(std::make_unique<Slot[]>(kSlots)) {}
  void clear() { ++generation_; }
  // The code of the pair, or 0 when absent (no pair maps to code 0).
  std::uint16_t find(unsigned key) const {
    for (unsigned i = hash(key);; i = (i + 1) & (kSlots - 1)) {
      const Slot& s = slots_[i];
      if (s.generation != generation_) return 0;
      if (s.key == key) return s.code;
    }
  }
  void insert(unsigned key, std::uint16_t code) {
    for (unsigned i = hash(key);; i = (i + 1) & (kSlots - 1)) {
      Slot& s = slots_[i];
      if (s.generation != generation_) {
        s = {key, code, generation_};
        return;
      }
    }
  }

 private:
  static constexpr unsigned kSlots = 16384;  // at most 3838 entries live at once
  struct Slot {
    std::uint32_t key = 0;
    std::uint16_t code = 0;
    std::uint32_t generation = 0;
  };
  // Keyed, as the data may come from a file: chosen bytes cannot make the
  // pairs pile up in one run of slots.
  static unsigned hash(unsigned key) { return static_cast<unsigned>(keyed_hash(key) >> (64 - 14)); }
  std::unique_ptr<Slot[]> slots_;
  std::uint32_t generation_ = 1;
};

}  // namespace

StageOutcome lzw_decode(ByteSpan data, std::uint64_t limit, std::int64_t early_change) {
  StageOutcome result;
  ByteVector& out = result.output;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
      data.size() > out.max_size() / 2 ? out.max_size() : data.size() * 2, limit)));

  auto table = std::make_unique<DecodeTable>();
  for (unsigned i = 0; i < 256; ++i) {
    table->prefix[i] = 0;
    table->last[i] = static_cast<std::uint8_t>(i);
    table->first[i] = static_cast<std::uint8_t>(i);
    table->length[i] = 1;
  }
  const unsigned early = early_change != 0 ? 1 : 0;
  unsigned next = kFirstFree;
  unsigned width = 9;
  bool have_previous = false;
  unsigned previous = 0;
  BitReader reader(data);
  unsigned code = 0;

  while (reader.read(width, code)) {
    if (code == kClear) {
      next = kFirstFree;
      width = 9;
      have_previous = false;
      continue;
    }
    if (code == kEnd) break;
    if (!have_previous) {
      if (code > 255) {
        result.error = FilterError::corrupt(
            kFilter, "code " + std::to_string(code) + " before any table entry");
        return result;
      }
    } else {
      if (code > next) {
        result.error = FilterError::corrupt(kFilter, "code " + std::to_string(code) +
                                                         " not in table (next " +
                                                         std::to_string(next) + ")");
        return result;
      }
      if (next < kTableSize) {
        // For code == next the new entry is the code's own string.
        const std::uint8_t first_of_code =
            code == next ? table->first[previous] : table->first[code];
        table->prefix[next] = static_cast<std::uint16_t>(previous);
        table->last[next] = first_of_code;
        table->first[next] = table->first[previous];
        table->length[next] = static_cast<std::uint16_t>(table->length[previous] + 1);
        ++next;
      }
    }
    const std::size_t length = table->length[code];
    if (out.size() + length > limit) {
      out = ByteVector();
      result.error = FilterError::output_limit(limit);
      return result;
    }
    const std::size_t start = out.size();
    out.resize(start + length);
    unsigned c = code;
    for (std::size_t i = start + length; i > start; c = table->prefix[c]) {
      out[--i] = table->last[c];
    }
    previous = code;
    have_previous = true;
    width = code_width(next, early);
  }
  return result;
}

ByteVector lzw_encode(ByteSpan data, std::int64_t early_change) {
  const unsigned early = early_change != 0 ? 1 : 0;
  ByteVector out;
  out.reserve(data.size() / 2 + 16);
  BitWriter writer(out);
  EncodeDictionary dict;

  unsigned next = kFirstFree;          // the encoder's next code to give
  unsigned decoder_next = kFirstFree;  // what the decoder's table will have
  unsigned written_since_clear = 0;

  auto emit = [&](unsigned code) {
    writer.write(code, code_width(decoder_next, early));
    if (written_since_clear > 0 && decoder_next < kTableSize) ++decoder_next;
    ++written_since_clear;
  };

  writer.write(kClear, 9);
  if (data.empty()) {
    writer.write(kEnd, 9);
    writer.finish();
    return out;
  }
  unsigned current = data[0];
  for (std::size_t i = 1; i < data.size(); ++i) {
    const std::uint8_t byte = data[i];
    const unsigned key = current << 8 | byte;
    if (const std::uint16_t found = dict.find(key); found != 0) {
      current = found;
      continue;
    }
    emit(current);
    const unsigned given = next++;
    dict.insert(key, static_cast<std::uint16_t>(given));
    if (given == kTableSize - 1) {
      writer.write(kClear, code_width(decoder_next, early));
      dict.clear();
      next = kFirstFree;
      decoder_next = kFirstFree;
      written_since_clear = 0;
    }
    current = byte;
  }
  emit(current);
  writer.write(kEnd, code_width(decoder_next, early));
  writer.finish();
  return out;
}

}  // namespace pdfdrell::filters
