// Reading single values out of parsed preferences. Every reader answers
// "absent" for a missing key or a value of the wrong kind, so one bad value
// never costs the others. Kinds are strict: a flag is a JSON boolean, a
// number a JSON number, a name a JSON text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pdfdrell::ui::prefs {

using Json = nlohmann::json;

// Parses saved text; none when it is not JSON or nests deeper than the
// readers and the writer will walk.
std::optional<Json> parse_saved_text(std::string_view text);

// The member `key` of an object; null when `value` is not an object or lacks it.
const Json* member(const Json& value, std::string_view key);

std::optional<bool> read_flag(const Json* value);
std::optional<std::string> read_text(const Json* value);
// Any JSON number (unsigned, signed or floating).
std::optional<double> read_number(const Json* value);
// A number as a 32-bit float; none when it is not finite at that width.
std::optional<float> read_finite_f32(const Json* value);
// A number finite as a 64-bit float.
std::optional<double> read_finite_f64(const Json* value);
// A whole number from 0 up; fractional and negative numbers are refused.
std::optional<std::uint64_t> read_whole(const Json* value);

// A number as a 32-bit float without undefined behaviour: magnitudes beyond
// the float range become infinities.
float narrow_to_f32(double value) noexcept;

using RgbTriple = std::array<double, 3>;
// An array of exactly three finite numbers, each clamped to 0..1.
std::optional<RgbTriple> read_rgb_triple(const Json& value);
Json rgb_triple_json(const RgbTriple& rgb);

// The first `count` characters (code points) of valid UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count);

}  // namespace pdfdrell::ui::prefs
