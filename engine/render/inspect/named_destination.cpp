#include "engine/render/inspect/named_destination.h"

#include <exception>

#include "engine/render/inspect/object_source.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {

std::optional<std::string> pdfdoc_form(std::string_view name) {
  std::string form;
  for (char32_t c : code_points(name)) {
    auto byte = pdfdoc_encode_char(c);
    if (!byte) return std::nullopt;
    form.push_back(static_cast<char>(*byte));
  }
  return form;
}

namespace {

// The answer of the strict reading; none when the reading was abandoned.
std::optional<std::optional<ResolvedDestination>> strict_attempt(const std::shared_ptr<const ByteVector>& bytes,
                                                                 std::optional<ByteSpan> password,
                                                                 std::string_view name,
                                                                 const std::optional<std::string>& second) {
  try {
    auto source = open_for_inspection(bytes, password);
    if (!source) return std::nullopt;
    auto answer = find_named_destination(**source, name, second);
    if ((*source)->load_failed()) return std::nullopt;
    return answer;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<ResolvedDestination> resolve_named_destination(std::shared_ptr<const ByteVector> bytes,
                                                             std::optional<ByteSpan> password,
                                                             std::string_view name) {
  const std::optional<std::string> second = pdfdoc_form(name);
  if (auto answer = strict_attempt(bytes, password, name, second)) return *answer;
  try {
    auto source = open_reader_source(bytes, password);
    if (!source) return std::nullopt;
    return find_named_destination(**source, name, second);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace pdfdrell::render
