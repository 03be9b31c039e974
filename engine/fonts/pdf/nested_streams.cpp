#include "engine/fonts/pdf/nested_streams.h"

#include <string>
#include <vector>

#include "engine/fonts/full_font.h"

namespace pdfdrell::fonts {

namespace {

void process_dictionary(cos::Document& document, cos::Dictionary& dictionary, int level);

void visit(cos::Document& document, cos::Object& value, int level) {
  if (level > kMaxNestedStreamLevel) return;
  if (cos::Array* array = value.as_array()) {
    for (cos::Object& element : *array) visit(document, element, level + 1);
  } else if (cos::Dictionary* dictionary = value.as_dictionary()) {
    process_dictionary(document, *dictionary, level + 1);
  } else if (cos::Stream* stream = value.as_stream()) {
    cos::Stream moved = std::move(*stream);
    process_dictionary(document, moved.dict, level + 1);
    value = add_object_reference(document, cos::Object(std::move(moved)));
  }
}

void process_dictionary(cos::Document& document, cos::Dictionary& dictionary, int level) {
  std::vector<std::string> keys;
  for (const cos::DictionaryEntry& entry : dictionary) {
    const cos::Object& v = entry.value;
    if (v.is_array() || v.is_dictionary() || v.is_stream()) keys.emplace_back(entry.key());
  }
  for (const std::string& key : keys) {
    if (cos::Object* value = dictionary.find(key)) visit(document, *value, level);
  }
}

}  // namespace

void make_nested_streams_indirect(cos::Document& document, cos::Dictionary& dictionary) {
  process_dictionary(document, dictionary, 0);
}

}  // namespace pdfdrell::fonts
