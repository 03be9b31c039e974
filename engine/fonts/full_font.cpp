#include "engine/fonts/full_font.h"

#include <algorithm>
#include <cmath>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::uint32_t kMaxFinderDecodes = 16;

}  // namespace

cos::Object add_object_reference(cos::Document& document, cos::Object object) {
  std::uint32_t number = document.next_object_number();
  document.set_object(number, 0, std::move(object));
  return cos::Object(cos::ObjectId{number, 0});
}

cos::Object add_stream_object(cos::Document& document, ByteSpan bytes) {
  return add_object_reference(
      document, cos::Object(cos::Stream::make(cos::Dictionary{}, ByteVector(bytes.begin(), bytes.end()))));
}

cos::Object write_full_font_stream(cos::Document& document, ByteSpan program, bool cff_opentype) {
  cos::Dictionary dict;
  dict.set("Length1", cos::Object(static_cast<std::int64_t>(program.size())));
  if (cff_opentype) dict.set(cos::names::Subtype, cos::Object::new_name("OpenType"));
  dict.set(kFullFontKey, cos::Object(true));
  return add_object_reference(document, cos::Object(cos::make_flate_stream(std::move(dict), program)));
}

std::optional<Type0FontFile> type0_font_file(const cos::Document& document,
                                             std::string_view resource_name,
                                             const cos::Object& font) {
  auto type0 = cos::resolve_dictionary(document, font);
  if (!type0) return std::nullopt;
  const cos::Object* descendants = type0->find(cos::names::DescendantFonts);
  if (!descendants) return std::nullopt;
  auto first = first_array_element(document, *descendants);
  if (!first) return std::nullopt;
  auto cid_font = cos::resolve_dictionary(document, *first);
  if (!cid_font) return std::nullopt;
  const cos::Object* d = cid_font->find(cos::names::FontDescriptor);
  if (!d) return std::nullopt;
  auto descriptor = cos::resolve_dictionary(document, *d);
  if (!descriptor) return std::nullopt;
  const cos::Object* file = descriptor->find("FontFile2");
  if (!file) file = descriptor->find("FontFile3");
  if (!file || !file->is_reference()) return std::nullopt;
  cos::ObjectId id = *file->as_reference();
  return Type0FontFile{std::string(resource_name), std::move(*type0), std::move(*cid_font),
                       std::move(*descriptor), id};
}

FullFontFinder::FullFontFinder(ByteSpan program)
    : program_(program) {}

bool FullFontFinder::holds_same_program(const cos::Document& document, cos::ObjectId id,
                                        const cos::Object& candidate) {
  if (auto it = answers_.find(id); it != answers_.end()) return it->second;
  auto answer = [&]() {
    const cos::Stream* stream = candidate.as_stream();
    if (!stream || !stream->dict.contains(kFullFontKey)) return false;
    const cos::Object* length = stream->dict.find("Length1");
    if (!length) return false;
    cos::SharedObject value = cos::resolve_reference(document, *length);
    std::optional<double> n;
    if (auto i = value->as_integer()) {
      if (*i < 0 || static_cast<std::uint64_t>(*i) != program_.size()) return false;
    } else if (auto r = value->as_real()) {
      n = *r;
      if (!std::isfinite(*n) || std::floor(*n) != *n || *n != static_cast<double>(program_.size())) {
        return false;
      }
    } else {
      return false;
    }
    if (decodes_ >= kMaxFinderDecodes) return false;
    ++decodes_;
    auto decoded = cos::decode_stream_data(*stream, program_.size());
    return decoded && std::equal(decoded->begin(), decoded->end(), program_.begin(), program_.end());
  }();
  answers_.emplace(id, answer);
  return answer;
}

std::optional<cos::Object> first_array_element(const cos::Document& document,
                                               const cos::Object& value) {
  cos::SharedObject resolved = cos::resolve_reference(document, value);
  const cos::Array* array = resolved->as_array();
  if (!array || array->empty()) return std::nullopt;
  return array->front();
}

bool is_not_identity(const cos::Document& document, const cos::Object& value) {
  return !cos::resolve_reference(document, value)->is_name("Identity");
}

}  // namespace pdfdrell::fonts
