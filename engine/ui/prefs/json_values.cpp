#include "engine/ui/prefs/json_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pdfdrell::ui::prefs {

namespace {

// Deeper nesting than any record needs: such text is refused before parsing so
// that no recursive walk (dumping it back, for one) can run out of stack.
constexpr std::size_t kMaxDepth = 64;

bool nesting_within_limit(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::optional<Json> parse_saved_text(std::string_view text) {
  if (!nesting_within_limit(text)) return std::nullopt;
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

const Json* member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

std::optional<bool> read_flag(const Json* value) {
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::string> read_text(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<double> read_number(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) return static_cast<double>(value->get<std::uint64_t>());
  if (value->is_number_integer()) return static_cast<double>(value->get<std::int64_t>());
  if (value->is_number_float()) return value->get<double>();
  return std::nullopt;
}

float narrow_to_f32(double value) noexcept {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::optional<float> read_finite_f32(const Json* value) {
  const auto number = read_number(value);
  if (!number) return std::nullopt;
  const float narrowed = narrow_to_f32(*number);
  if (!std::isfinite(narrowed)) return std::nullopt;
  return narrowed;
}

std::optional<double> read_finite_f64(const Json* value) {
  const auto number = read_number(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<std::uint64_t> read_whole(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer()) {
    const auto signed_value = value->get<std::int64_t>();
    if (signed_value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(signed_value);
  }
  return std::nullopt;
}

std::optional<RgbTriple> read_rgb_triple(const Json& value) {
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  RgbTriple rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto component = read_finite_f64(&value[i]);
    if (!component) return std::nullopt;
    rgb[i] = std::clamp(*component, 0.0, 1.0);
  }
  return rgb;
}

Json rgb_triple_json(const RgbTriple& rgb) { return Json::array({rgb[0], rgb[1], rgb[2]}); }

std::string first_characters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(text.substr(0, at));
}

}  // namespace pdfdrell::ui::prefs
