#include "engine/render/system_font/cjk_fallback.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "engine/fonts/font_names.h"
#include "engine/fonts/plan/face_catalogue.h"
#include "engine/fonts/sfnt.h"
#include "engine/render/system_font/font_folders.h"

namespace pdfdrell::render {

namespace {

constexpr std::uint32_t kFacesTried = 32;
constexpr std::uint32_t kBoldWeight = 600;
constexpr std::uint16_t kFamilyNameId = 1;
constexpr std::uint16_t kStyleNameId = 2;

struct ScriptInfo {
  std::string_view name;
  char32_t probe;
  std::vector<std::string_view> key_words;
};

const ScriptInfo& script_info(CjkScript script) {
  static const std::array<ScriptInfo, 4> kScripts = {{
      {"Japanese", 0x7269, {"JP", "Japanese"}},
      {"SimplifiedChinese", 0x6B22, {"SC", "GB"}},
      {"TraditionalChinese", 0x8AAA, {"TC", "HK", "CNS"}},
      {"Korean", 0xD55C, {"KR", "Korean"}},
  }};
  return kScripts[static_cast<std::size_t>(script)];
}

struct FamilyRule {
  CjkFamilyClass family;
  std::vector<std::string_view> contains;
  std::vector<std::string_view> prefixes;
};

const std::vector<FamilyRule>& family_rules() {
  static const std::vector<FamilyRule> kRules = {
      {CjkFamilyClass::FangSong, {"fangsong", "simfang", "\xE4\xBB\xBF\xE5\xAE\x8B"}, {"fzfs"}},
      {CjkFamilyClass::Song,
       {"simsun", "stsong", "songti", "song", "\xE5\xAE\x8B"},
       {"fzss", "fzbs", "fzxbs", "fzcs"}},
      {CjkFamilyClass::Hei,
       {"simhei", "stheiti", "stxihei", "heiti", "\xE9\xBB\x91"},
       {"fzht", "fzhei", "fzlth", "fzdh"}},
      {CjkFamilyClass::Kai, {"kaiti", "stkaiti", "kai", "\xE6\xA5\xB7"}, {"fzkt", "fzkai"}},
  };
  return kRules;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

std::optional<CjkScript> script_of(CharacterCollection collection) {
  switch (collection) {
    case CharacterCollection::Japanese: return CjkScript::Japanese;
    case CharacterCollection::SimplifiedChinese: return CjkScript::SimplifiedChinese;
    case CharacterCollection::TraditionalChinese: return CjkScript::TraditionalChinese;
    case CharacterCollection::Korean: return CjkScript::Korean;
    default: return std::nullopt;
  }
}

// Whether the Japanese font asks for a serif (Mincho) face.
bool japanese_serif(const FontQuery& query) {
  std::string name = lower_ascii(query.name.value_or(""));
  if (contains(name, "min")) return true;
  for (std::string_view word : {"goth", "kakugo", "kozgo", "kaku", "maru"}) {
    if (contains(name, word)) return false;
  }
  return query.serif;
}

bool system_fonts_switched_off() {
  const char* value = std::getenv("PDFDRELL_SYSTEM_FONTS");
  return value && std::string_view(value) == "0";
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The words of a text split at Unicode white space (UTF-8; a byte that starts
// no character is kept inside its word).
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words(1);
  std::size_t at = 0;
  while (at < text.size()) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size() - at);
    char32_t c = lead;
    if (length == 2) c = ((lead & 0x1F) << 6) | (text[at + 1] & 0x3F);
    if (length == 3) {
      c = ((lead & 0x0F) << 12) | ((text[at + 1] & 0x3F) << 6) | (text[at + 2] & 0x3F);
    }
    if (is_unicode_white_space(c)) {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back().append(text.substr(at, length));
    }
    at += length;
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) {
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// The score of face `index` of a file, or nothing when it is no contender.
std::optional<int> face_score(ByteSpan file, std::uint32_t index, const ScriptInfo& script,
                              bool bold) {
  auto face = fonts::SfntFont::parse_face(file, index);
  if (!face) return std::nullopt;
  auto cmap = face->table(fonts::table_tag("cmap"));
  if (!cmap || cmap->size() < 4) return std::nullopt;
  auto charmap = face->charmap();
  if (!charmap || charmap->glyph_of(script.probe) == 0) return std::nullopt;

  std::string family = joined(fonts::font_name_records(*face, kFamilyNameId));
  std::string style = lower_ascii(joined(fonts::font_name_records(*face, kStyleNameId)));
  int score = 1;
  for (const std::string& word : words_of(family)) {
    if (std::find(script.key_words.begin(), script.key_words.end(), word) !=
        script.key_words.end()) {
      score = 5;
    }
  }
  bool bold_styled = contains(style, "bold") || contains(style, "semibold") || contains(style, "heavy");
  bool plain_style = style.empty() || contains(style, "regular") || contains(style, "normal") ||
                     contains(style, "medium");
  if (plain_style ? bold_styled == bold : bold && bold_styled) score += 2;
  return score;
}

void log_choice(CjkScript script, CjkFamilyClass family, const std::filesystem::path& path,
                std::uint32_t face) {
  std::string path_text = path.string();
  std::fprintf(stderr, "INFO pdfdrell_render::system_font: CJK font fallback for %.*s/%.*s: %s (face %u)\n",
               static_cast<int>(cjk_script_name(script).size()), cjk_script_name(script).data(),
               static_cast<int>(cjk_family_class_name(family).size()),
               cjk_family_class_name(family).data(), path_text.c_str(), face);
}

}  // namespace

std::string_view cjk_script_name(CjkScript script) { return script_info(script).name; }

std::string_view cjk_family_class_name(CjkFamilyClass family) {
  switch (family) {
    case CjkFamilyClass::Default: return "Default";
    case CjkFamilyClass::Song: return "Song";
    case CjkFamilyClass::Hei: return "Hei";
    case CjkFamilyClass::Kai: return "Kai";
    case CjkFamilyClass::FangSong: return "FangSong";
  }
  return "Default";
}

CjkFamilyClass cjk_family_class(std::string_view font_name) {
  std::string name(font_name);
  auto plus = name.find('+');
  if (plus == 6 && std::all_of(name.begin(), name.begin() + 6,
                               [](char c) { return c >= 'A' && c <= 'Z'; })) {
    name.erase(0, 7);
  }
  name = lower_ascii(name);
  for (const FamilyRule& rule : family_rules()) {
    for (std::string_view word : rule.contains) {
      if (contains(name, word)) return rule.family;
    }
    for (std::string_view prefix : rule.prefixes) {
      if (name.starts_with(prefix)) return rule.family;
    }
  }
  return CjkFamilyClass::Default;
}

std::vector<std::string_view> cjk_candidate_files(CjkScript script, CjkFamilyClass family,
                                                  bool bold) {
  switch (script) {
    case CjkScript::Japanese:
      return {"YuGothR.ttc", "meiryo.ttc", "msgothic.ttc"};
    case CjkScript::TraditionalChinese:
      return {"msjh.ttc", "mingliu.ttc", "msyh.ttc"};
    case CjkScript::Korean:
      return {"malgun.ttf", "gulim.ttc"};
    case CjkScript::SimplifiedChinese:
      break;
  }
  switch (family) {
    case CjkFamilyClass::Song: return {"simsun.ttc", "msyh.ttc", "msjh.ttc"};
    case CjkFamilyClass::Hei: return {"simhei.ttf", "msyh.ttc", "simsun.ttc", "msjh.ttc"};
    case CjkFamilyClass::Kai: return {"simkai.ttf", "simsun.ttc", "msyh.ttc", "msjh.ttc"};
    case CjkFamilyClass::FangSong: return {"simfang.ttf", "simsun.ttc", "msyh.ttc", "msjh.ttc"};
    case CjkFamilyClass::Default: break;
  }
  if (bold) return {"msyhbd.ttc", "msyh.ttc", "simsun.ttc", "msjh.ttc"};
  return {"msyh.ttc", "simsun.ttc", "msjh.ttc"};
}

CjkFallbackFonts::CjkFallbackFonts(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)) {}

CjkFallbackFonts& CjkFallbackFonts::process_wide() {
  // Lives until the process ends: render threads may still ask while it ends.
  static CjkFallbackFonts* fonts = new CjkFallbackFonts(system_font_folders());
  return *fonts;
}

std::size_t CjkFallbackFonts::files_read() const {
  std::lock_guard lock(files_mutex_);
  return files_read_;
}

std::optional<std::shared_ptr<const ByteVector>> CjkFallbackFonts::file_bytes(
    const std::filesystem::path& path) {
  std::lock_guard lock(files_mutex_);
  auto it = files_.find(path);
  if (it == files_.end()) {
    ++files_read_;
    it = files_.emplace(path, read_font_file_bounded(path)).first;
  }
  if (!it->second) return std::nullopt;
  return it->second;
}

std::optional<FontAnswer> CjkFallbackFonts::search(CjkScript script, CjkFamilyClass family,
                                                   bool bold) {
  std::vector<std::pair<std::string_view, std::filesystem::path>> candidates;
  {
    std::lock_guard lock(files_mutex_);
    if (!file_index_) file_index_ = index_font_files(folders_);
    for (std::string_view name : cjk_candidate_files(script, family, bold)) {
      auto it = file_index_->find(lower_ascii(name));
      if (it != file_index_->end()) candidates.emplace_back(name, it->second);
    }
  }
  const ScriptInfo& info = script_info(script);
  for (const auto& [name, path] : candidates) {
    auto bytes = file_bytes(path);
    if (!bytes) continue;
    std::optional<std::pair<int, std::uint32_t>> best;
    for (std::uint32_t index = 0; index < kFacesTried; ++index) {
      auto score = face_score(**bytes, index, info, bold);
      if (score && (!best || *score > best->first)) best = std::pair{*score, index};
    }
    if (!best) continue;
    log_choice(script, family, path, best->second);
    return FontAnswer{*bytes, best->second};
  }
  return std::nullopt;
}

std::optional<FontAnswer> CjkFallbackFonts::resolve(const FontQuery& query,
                                                    const FontResolver& next,
                                                    bool system_fonts) {
  auto ask_next = [&]() -> std::optional<FontAnswer> {
    if (!next) return std::nullopt;
    return next(query);
  };
  if (query.kind == FontQuery::Kind::Standard14) return ask_next();
  if (query.collection == CharacterCollection::Japanese && japanese_serif(query)) {
    auto faces = fonts::japanese_catalogue_faces();
    if (!faces.empty()) {
      ByteSpan data = faces.front().data;
      return FontAnswer{std::make_shared<const ByteVector>(data.begin(), data.end()), 0};
    }
  }
  if (!system_fonts || system_fonts_switched_off()) return ask_next();
  auto script = script_of(query.collection);
  if (!script) return ask_next();
  CjkFamilyClass family = cjk_family_class(query.name.value_or(""));
  bool bold = query.weight >= kBoldWeight || query.bold;

  std::optional<FontAnswer> answer;
  {
    // Held for the whole search, so that each key is searched once.
    std::lock_guard lock(results_mutex_);
    ResultKey key{bold, *script, family};
    if (auto it = results_.find(key); it != results_.end()) {
      answer = it->second;
    } else {
      answer = search(*script, family, bold);
      results_.emplace(key, answer);
    }
  }
  if (answer) return answer;
  return ask_next();
}

std::optional<FontAnswer> load_cjk_fallback_fonts(const CjkResolverState& state,
                                                  const FontQuery& query) {
  try {
    return CjkFallbackFonts::process_wide().resolve(query, state.default_resolver,
                                                    state.system_fonts);
  } catch (const std::exception&) {
    // A failure of this layer (memory, a filesystem fault) must not take the
    // page with it: the interpreter's own resolver still answers.
    return state.default_resolver ? state.default_resolver(query) : std::nullopt;
  }
}

FontResolver make_cjk_fallback_resolver(FontResolver default_resolver, bool system_fonts) {
  auto state = std::make_shared<const CjkResolverState>(
      CjkResolverState{std::move(default_resolver), system_fonts});
  return [state](const FontQuery& query) { return load_cjk_fallback_fonts(*state, query); };
}

}  // namespace pdfdrell::render
