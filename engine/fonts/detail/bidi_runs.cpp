#include "engine/fonts/detail/bidi_runs.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base/utf8.h"

namespace pdfdrell::fonts::detail {

namespace {

// The row in UTF-16 for ICU, with the UTF-8 byte offset of every unit and of
// the end, so that runs map back to byte ranges of the row.
struct Utf16Row {
  std::u16string units;
  std::vector<std::size_t> byte_of;
};

Utf16Row to_utf16(std::string_view text) {
  Utf16Row row;
  row.units.reserve(text.size());
  row.byte_of.reserve(text.size() + 1);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const std::size_t added = append_utf16(row.units, next_code_point_bytewise(text, at));
    row.byte_of.insert(row.byte_of.end(), added, start);
  }
  row.byte_of.push_back(text.size());
  return row;
}

struct BidiCloser {
  void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

}  // namespace

int paragraph_level(std::string_view text) {
  std::size_t isolates = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    auto decoded = decode_utf8_at(text, at);
    char32_t c = decoded ? decoded->code_point : 0xFFFD;
    at += decoded ? decoded->length : 1;
    switch (u_charDirection(static_cast<UChar32>(c))) {
      case U_LEFT_TO_RIGHT:
        if (isolates == 0) return 0;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (isolates == 0) return 1;
        break;
      case U_BLOCK_SEPARATOR:
        return 0;
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE:
        ++isolates;
        break;
      case U_POP_DIRECTIONAL_ISOLATE:
        if (isolates > 0) --isolates;
        break;
      default:
        break;
    }
  }
  return 0;
}

std::vector<BidiRun> visual_runs(std::string_view text) {
  std::vector<BidiRun> runs;
  if (text.empty()) return runs;
  Utf16Row row = to_utf16(text);
  auto length = static_cast<int32_t>(row.units.size());

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(length, 0, &status));
  // The level is given rather than left to ICU so that a paragraph separator
  // inside the row does not give the text behind it a level of its own.
  auto level = static_cast<UBiDiLevel>(paragraph_level(text));
  if (U_SUCCESS(status)) {
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(row.units.data()), length, level,
                  nullptr, &status);
  }
  int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
  // Rows are bounded in size, so ICU can only fail here on exhausted memory.
  if (U_FAILURE(status)) throw std::runtime_error(std::string("bidi: ") + u_errorName(status));

  runs.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0;
    int32_t run_length = 0;
    UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), i, &start, &run_length);
    auto begin = static_cast<std::size_t>(start);
    auto end = begin + static_cast<std::size_t>(run_length);
    runs.push_back({row.byte_of[begin], row.byte_of[end], direction == UBIDI_RTL});
  }
  return runs;
}

}  // namespace pdfdrell::fonts::detail
