// One behaviour for every small value the inspection reads out of
// dictionaries that may be damaged, indirect or of the wrong kind: a value
// that is missing, unresolvable or of another kind is simply absent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/cos/object.h"
#include "engine/render/inspect/object_source.h"

namespace pdfdrell::render {

// Left, bottom, right, top.
using Rect = std::array<float, 4>;

// A Name entry (resolved, or as it stands when resolving fails) as UTF-8
// text with replacement; not trimmed.
std::optional<std::string> read_name(const ObjectSource& source, const cos::Dictionary& dictionary,
                                     std::string_view key);

// The text of a Name or String, NULs and then white space trimmed from both ends.
std::optional<std::string> object_text(const cos::Object& object);

// A Name or String entry as trimmed text that is not blank. A typewriter
// text box's /Contents keeps its white space.
std::optional<std::string> read_text(const ObjectSource& source, const cos::Dictionary& dictionary,
                                     std::string_view key);

// A text read against a byte budget: the text, nothing, or over budget.
struct OverBudget {
  friend bool operator==(OverBudget, OverBudget) = default;
};
using BudgetedText = std::variant<std::monostate, std::string, OverBudget>;

BudgetedText read_budgeted_text(const ObjectSource& source, const cos::Dictionary& dictionary,
                                std::string_view key, std::uint64_t& budget);
// The text of a budgeted read; nothing when absent or over budget.
std::optional<std::string> text_of(BudgetedText text);

// Whether any element of an array, resolved (or as it stands when resolving
// fails), is a dictionary or a stream whose dictionary passes `test`.
template <typename Test>
bool any_element_dictionary_matches(const cos::Array& elements, const ObjectSource& source, Test&& test) {
  for (const cos::Object& element : elements) {
    auto resolved = source.dereference(element);
    const cos::Object& value = resolved ? *resolved->object : element;
    if (const cos::Dictionary* dictionary = value.any_dictionary(); dictionary && test(*dictionary)) return true;
  }
  return false;
}

// A four-element array (not resolved) as a normalised rectangle; zeros otherwise.
Rect rect_of(const cos::Object& object);
// The smaller and larger of two floats, a NaN losing to the other operand.
float min_of(float a, float b) noexcept;
float max_of(float a, float b) noexcept;
double min_of(double a, double b) noexcept;
double max_of(double a, double b) noexcept;

// An array entry whose resolved elements are all numbers, as 32-bit floats.
std::optional<std::vector<float>> read_number_array(const ObjectSource& source,
                                                    const cos::Dictionary& dictionary,
                                                    std::string_view key);

// /PDPictureImage when a Boolean, else false.
bool read_picture_flag(const ObjectSource& source, const cos::Dictionary& annotation);
// /NewWindow when a Boolean.
std::optional<bool> read_new_window(const ObjectSource& source, const cos::Dictionary& action);

// A PDF date as "YYYY-MM-DD HH:MM"; any other text unchanged.
std::string format_pdf_date(std::string_view text);

// An Integer (converted) or a Real as a 32-bit float.
std::optional<float> number_of(const cos::Object& object);

}  // namespace pdfdrell::render
