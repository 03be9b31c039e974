#include "engine/render/inspect/readers.h"

#include <algorithm>
#include <cmath>

#include "engine/render/inspect/context.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {

std::optional<std::string> read_name(const ObjectSource& source, const cos::Dictionary& dictionary,
                                     std::string_view key) {
  const cos::Object* value = resolved_entry(source, dictionary, key);
  if (!value) return std::nullopt;
  auto name = value->as_name();
  if (!name) return std::nullopt;
  return lossy_utf8(*name);
}

namespace {

// Step 1 of object_text: the undecorated text of a Name or String.
std::optional<std::string> raw_text(const cos::Object& object) {
  if (auto name = object.as_name()) return lossy_utf8(*name);
  if (const cos::PdfString* string = object.as_string()) return pdf_string_text(string->bytes);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> object_text(const cos::Object& object) {
  auto text = raw_text(object);
  if (!text) return std::nullopt;
  return std::string(trim_white_space(trim_nul(*text)));
}

std::optional<std::string> read_text(const ObjectSource& source, const cos::Dictionary& dictionary,
                                     std::string_view key) {
  const cos::Object* value = resolved_entry(source, dictionary, key);
  if (!value) return std::nullopt;
  std::optional<std::string> text;
  if (key == "Contents" && read_name(source, dictionary, "Subtype") == "FreeText" &&
      read_name(source, dictionary, "IT") == "FreeTextTypeWriter") {
    if (auto raw = raw_text(*value)) text = std::string(trim_nul(*raw));
  } else {
    text = object_text(*value);
  }
  if (!text || trim_white_space(*text).empty()) return std::nullopt;
  return text;
}

BudgetedText read_budgeted_text(const ObjectSource& source, const cos::Dictionary& dictionary,
                                std::string_view key, std::uint64_t& budget) {
  const cos::Object* value = resolved_entry(source, dictionary, key);
  if (!value) return std::monostate{};
  std::uint64_t raw;
  if (auto name = value->as_name()) {
    raw = name->size();
  } else if (const cos::PdfString* string = value->as_string()) {
    raw = string->bytes.size();
  } else {
    return std::monostate{};
  }
  if (budget < raw) return OverBudget{};
  std::string text = *object_text(*value);
  if (budget < text.size()) {
    charge(budget, raw);
    return OverBudget{};
  }
  charge(budget, std::max<std::uint64_t>(raw, text.size()));
  if (text.empty()) return std::monostate{};
  return text;
}

std::optional<std::string> text_of(BudgetedText text) {
  if (std::string* s = std::get_if<std::string>(&text)) return std::move(*s);
  return std::nullopt;
}

float min_of(float a, float b) noexcept {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}
float max_of(float a, float b) noexcept {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}
double min_of(double a, double b) noexcept {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}
double max_of(double a, double b) noexcept {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

std::optional<float> number_of(const cos::Object& object) {
  if (auto i = object.as_integer()) return static_cast<float>(*i);
  if (auto r = object.as_real()) return static_cast<float>(*r);
  return std::nullopt;
}

Rect rect_of(const cos::Object& object) {
  const cos::Array* array = object.as_array();
  if (!array || array->size() != 4) return {0, 0, 0, 0};
  float v[4];
  for (std::size_t i = 0; i < 4; ++i) v[i] = number_of((*array)[i]).value_or(0.0f);
  return {min_of(v[0], v[2]), min_of(v[1], v[3]), max_of(v[0], v[2]), max_of(v[1], v[3])};
}

std::optional<std::vector<float>> read_number_array(const ObjectSource& source,
                                                    const cos::Dictionary& dictionary,
                                                    std::string_view key) {
  const cos::Object* value = resolved_entry(source, dictionary, key);
  const cos::Array* array = value ? value->as_array() : nullptr;
  if (!array) return std::nullopt;
  std::vector<float> numbers;
  numbers.reserve(array->size());
  for (const cos::Object& element : *array) {
    auto number = number_of(resolve_or_self(source, element));
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

bool read_picture_flag(const ObjectSource& source, const cos::Dictionary& annotation) {
  const cos::Object* value = resolved_entry(source, annotation, "PDPictureImage");
  return value && value->as_bool().value_or(false);
}

std::optional<bool> read_new_window(const ObjectSource& source, const cos::Dictionary& action) {
  const cos::Object* value = resolved_entry(source, action, "NewWindow");
  return value ? value->as_bool() : std::nullopt;
}

std::string format_pdf_date(std::string_view text) {
  std::string_view rest = text;
  while (rest.starts_with("D:")) rest.remove_prefix(2);
  if (rest.size() < 12 ||
      !std::all_of(rest.begin(), rest.begin() + 12, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::string(text);
  }
  std::string out;
  out.reserve(16);
  out.append(rest.substr(0, 4)).push_back('-');
  out.append(rest.substr(4, 2)).push_back('-');
  out.append(rest.substr(6, 2)).push_back(' ');
  out.append(rest.substr(8, 2)).push_back(':');
  out.append(rest.substr(10, 2));
  return out;
}

}  // namespace pdfdrell::render
