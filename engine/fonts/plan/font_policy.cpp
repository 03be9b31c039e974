#include "engine/fonts/plan/font_policy.h"

#include <array>

#include "engine/fonts/font_names.h"
#include "engine/fonts/plan/font_checks.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::uint16_t kCopyrightNameId = 0;
constexpr std::uint16_t kFamilyNameId = 1;
constexpr std::uint16_t kPostScriptNameId = 6;
constexpr std::uint16_t kManufacturerNameId = 8;
constexpr std::uint16_t kLicenceNameId = 13;

// Families whose files the project does not ship or take in, whatever their
// licence says.
constexpr std::array<std::string_view, 5> kExcludedFamilyKeys = {
    "sourcehan", "sourcesans", "sourceserif", "notosanscjk", "notoserifcjk"};

// Matched as written, case included.
constexpr std::array<std::string_view, 6> kOpenLicences = {
    "SIL OPEN FONT",       "SIL Open Font",  "Apache License",
    "Ubuntu Font Licence", "Bitstream Vera", "MIT License"};

}  // namespace

Expected<FontNames, std::string> font_family_name(ByteSpan font_file) {
  if (auto refusal = check_font_embeddable(font_file)) return make_unexpected(std::move(*refusal));
  auto font = SfntFont::parse(font_file);
  auto family = font ? font_name_string(*font, kFamilyNameId) : std::nullopt;
  if (!family) return make_unexpected(std::string("the font has no family name"));
  FontNames names;
  names.family = *family;
  if (auto postscript = font_name_string(*font, kPostScriptNameId)) {
    names.postscript_name = std::move(*postscript);
  } else {
    for (char c : names.family) {
      if (c != ' ') names.postscript_name.push_back(c);
    }
  }
  return names;
}

std::string font_name_key(std::string_view name) {
  if (auto plus = name.rfind('+'); plus != std::string_view::npos) name.remove_prefix(plus + 1);
  std::string key;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      key.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      key.push_back(c);
    }
  }
  return key;
}

std::optional<std::string> detect_font_licence(ByteSpan font_file) {
  auto names = font_family_name(font_file);
  if (!names) return names.error();
  std::string key = font_name_key(names->family);
  for (std::string_view excluded : kExcludedFamilyKeys) {
    if (key.starts_with(excluded)) return "this font family is excluded by the project's asset policy";
  }
  auto font = SfntFont::parse(font_file);
  std::string authors = font_name_text(*font, kCopyrightNameId) + font_name_text(*font, kManufacturerNameId);
  for (char& c : authors) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (authors.find("adobe") != std::string::npos) {
    return "Adobe-authored font assets are excluded by the project's asset policy";
  }
  std::string licence = font_name_text(*font, kLicenceNameId);
  for (std::string_view open : kOpenLicences) {
    if (licence.find(open) != std::string::npos) return std::nullopt;
  }
  return "select an openly licensed font whose name table declares its licence (OFL, Apache, "
         "Ubuntu, Bitstream Vera or MIT)";
}

}  // namespace pdfdrell::fonts
