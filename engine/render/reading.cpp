#include "engine/render/reading.h"

namespace pdfdrell::render {
namespace {

struct Preset {
  std::string_view name;
  Rgb text;
  Rgb background;
};

constexpr Preset kPresets[] = {
    {"black-on-white", {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}},
    {"white-on-black", {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}},
    {"yellow-on-black", {0xFF, 0xFF, 0x00}, {0x00, 0x00, 0x00}},
    {"green-on-black", {0x00, 0xFF, 0x00}, {0x00, 0x00, 0x00}},
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hex_text(const Rgb& c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (std::uint8_t v : c) {
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
  return out;
}

}  // namespace

Expected<Rgb, std::string> parse_reading_colour(std::string_view name, std::string_view value) {
  auto fail = [&] {
    return make_unexpected("invalid " + std::string(name) + " colour " + std::string(value) +
                           "; expected #rrggbb (six hex digits, e.g. #00ff00)");
  };
  if (value.size() != 7 || value[0] != '#') return fail();
  Rgb out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const int hi = hex_value(value[1 + 2 * i]);
    const int lo = hex_value(value[2 + 2 * i]);
    if (hi < 0 || lo < 0) return fail();
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return out;
}

Expected<std::optional<ReadingParams>, std::string> parse_reading_mode(
    std::string_view mode, std::optional<std::string_view> text_colour,
    std::optional<std::string_view> background_colour, std::optional<bool> only_black,
    std::optional<bool> line_art) {
  if (mode == "off") return std::optional<ReadingParams>();
  ReadingParams params;
  params.only_black = only_black.value_or(false);
  params.line_art = line_art.value_or(true);
  for (const Preset& p : kPresets) {
    if (mode == p.name) {
      params.text = p.text;
      params.background = p.background;
      return std::optional<ReadingParams>(params);
    }
  }
  if (mode == "custom") {
    if (!text_colour && !background_colour)
      return make_unexpected(std::string("custom needs text and background as #rrggbb"));
    if (!text_colour) return make_unexpected(std::string("custom needs text as #rrggbb"));
    if (!background_colour)
      return make_unexpected(std::string("custom needs background as #rrggbb"));
    auto text = parse_reading_colour("text", *text_colour);
    if (!text) return make_unexpected(std::move(text.error()));
    auto background = parse_reading_colour("background", *background_colour);
    if (!background) return make_unexpected(std::move(background.error()));
    params.text = *text;
    params.background = *background;
    return std::optional<ReadingParams>(params);
  }
  return make_unexpected(
      "unknown mode " + std::string(mode) +
      "; expected one of: off, black-on-white, white-on-black, yellow-on-black, green-on-black, "
      "custom");
}

std::string_view reading_mode_name(const std::optional<ReadingParams>& params) {
  if (!params) return "off";
  if (!params->only_black && params->line_art) {
    for (const Preset& p : kPresets) {
      if (params->text == p.text && params->background == p.background) return p.name;
    }
  }
  return "custom";
}

std::optional<std::string> reading_text_colour(const std::optional<ReadingParams>& params) {
  if (!params) return std::nullopt;
  return hex_text(params->text);
}

std::optional<std::string> reading_background_colour(const std::optional<ReadingParams>& params) {
  if (!params) return std::nullopt;
  return hex_text(params->background);
}

}  // namespace pdfdrell::render
