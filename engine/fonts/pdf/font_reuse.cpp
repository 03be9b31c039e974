#include "engine/fonts/pdf/font_reuse.h"

#include <algorithm>

#include "engine/cos/document/cache.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::fonts {

namespace {

// Calls `visit` with each candidate entry, in entry order, until it answers
// true or 256 candidates were offered.
template <class Visit>
bool for_each_candidate(const cos::Dictionary& font_resources, Visit visit) {
  std::size_t examined = 0;
  for (const cos::DictionaryEntry& entry : font_resources) {
    if (!entry.key().starts_with(kFullFontResourcePrefix)) continue;
    if (examined++ >= kMaxReuseCandidates) return false;
    if (visit(entry)) return true;
  }
  return false;
}

bool program_matches(const cos::Document& document, cos::ObjectId id, FullFontFinder& matcher) {
  cos::SharedObject program = cos::load_object_or_null(document, id.number, id.generation);
  return matcher.holds_same_program(document, id, *program);
}

}  // namespace

bool stream_content_equals(const cos::Document& document, const cos::Object& object,
                           ByteSpan bytes) {
  cos::SharedObject resolved = cos::resolve_reference(document, object);
  const cos::Stream* stream = resolved->as_stream();
  if (!stream) return false;
  auto decoded = cos::decode_stream_data(*stream, bytes.size());
  return decoded && std::equal(decoded->begin(), decoded->end(), bytes.begin(), bytes.end());
}

std::optional<std::string> find_reusable_type0_font(const cos::Document& document,
                                                    const cos::Dictionary& font_resources,
                                                    std::string_view pdf_font_name,
                                                    std::string_view unicode_cmap,
                                                    ByteSpan glyph_data,
                                                    FullFontFinder& matcher) {
  std::optional<std::string> found;
  for_each_candidate(font_resources, [&](const cos::DictionaryEntry& entry) {
    auto font = type0_font_file(document, entry.key(), entry.value);
    if (!font) return false;
    if (font->type0.find_name(cos::names::BaseFont) != pdf_font_name) return false;
    const cos::Object* to_unicode = font->type0.find(cos::names::ToUnicode);
    if (!to_unicode || !stream_content_equals(document, *to_unicode, as_bytes(unicode_cmap))) {
      return false;
    }
    const cos::Object* glyphs = font->cid_font.find(cos::names::CIDToGIDMap);
    if (!glyphs) glyphs = font->type0.find(cos::names::Encoding);
    if (!glyphs || !stream_content_equals(document, *glyphs, glyph_data)) return false;
    if (!program_matches(document, font->font_file, matcher)) return false;
    found = font->resource_name;
    return true;
  });
  return found;
}

std::optional<cos::ObjectId> find_reusable_font_program(const cos::Document& document,
                                                        const cos::Dictionary& font_resources,
                                                        FullFontFinder& matcher) {
  std::optional<cos::ObjectId> found;
  for_each_candidate(font_resources, [&](const cos::DictionaryEntry& entry) {
    auto font = type0_font_file(document, entry.key(), entry.value);
    if (!font || !program_matches(document, font->font_file, matcher)) return false;
    found = font->font_file;
    return true;
  });
  if (found) return found;

  cos::DocumentFork fork = document.fork();
  std::vector<std::uint32_t> numbers = document.object_numbers();
  std::sort(numbers.begin(), numbers.end());
  if (numbers.size() > kMaxProgramSearchObjects) numbers.resize(kMaxProgramSearchObjects);
  for (std::uint32_t number : numbers) {
    std::uint16_t generation = document.generation_of(number);
    cos::SharedObject object = cos::load_object_cached_or_null(fork, number, generation);
    cos::ObjectId id{number, generation};
    if (matcher.holds_same_program(document, id, *object)) return id;
  }
  return std::nullopt;
}

}  // namespace pdfdrell::fonts
