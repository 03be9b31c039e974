// Installed faces for Chinese, Japanese and Korean fonts that a document
// does not embed. The page interpreter asks a font resolver for such fonts;
// this resolver wraps the interpreter's own, answers CJK queries with a
// matching installed face (or, for a Japanese serif font, a built-in face when
// the program carries one), remembers every answer for the life of the
// process, and hands everything else, and whatever it cannot answer, to the
// wrapped resolver unchanged.
//
// Installed fonts are looked for by the file names of the common Windows CJK
// faces (msyh.ttc, simsun.ttc, meiryo.ttc, malgun.ttf, ...) under the fonts
// folders of this system (see font_folders.h); PDFDRELL_SYSTEM_FONTS=0 turns
// the lookup off.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::render {

// The character collection a font declares (its CIDSystemInfo ordering).
enum class CharacterCollection : std::uint8_t {
  None,
  Japanese,
  SimplifiedChinese,
  TraditionalChinese,
  Korean,
  Other,
};

// What the page interpreter asks for; only these parts are read.
struct FontQuery {
  enum class Kind : std::uint8_t { Standard14, Fallback };
  Kind kind = Kind::Fallback;
  std::optional<std::string> name;  // as the document gives it, subset prefix and all
  CharacterCollection collection = CharacterCollection::None;
  std::uint32_t weight = 400;
  bool serif = false;
  bool bold = false;
};

// A font file shared with the interpreter and the face inside it.
struct FontAnswer {
  std::shared_ptr<const ByteVector> bytes;
  std::uint32_t face_index = 0;
  friend bool operator==(const FontAnswer&, const FontAnswer&) = default;
};

// Called from any render or text thread.
using FontResolver = std::function<std::optional<FontAnswer>(const FontQuery&)>;

enum class CjkScript : std::uint8_t { Japanese, SimplifiedChinese, TraditionalChinese, Korean };
enum class CjkFamilyClass : std::uint8_t { Default, Song, Hei, Kai, FangSong };

// The names the log prints.
std::string_view cjk_script_name(CjkScript script);
std::string_view cjk_family_class_name(CjkFamilyClass family);

// The family class of a font name (subset prefix dropped, ASCII lowered).
CjkFamilyClass cjk_family_class(std::string_view font_name);

// The candidate files of a script, family class and weight, in trial order.
std::vector<std::string_view> cjk_candidate_files(CjkScript script, CjkFamilyClass family,
                                                  bool bold);

// The two caches of the resolver and where it looks: one process-wide
// instance serves the program; tests make their own.
class CjkFallbackFonts {
 public:
  // `folders` are searched (with their subfolders) for the candidate files.
  explicit CjkFallbackFonts(std::vector<std::filesystem::path> folders);

  // Answers a CJK fallback query from installed faces, or asks `next`.
  std::optional<FontAnswer> resolve(const FontQuery& query, const FontResolver& next,
                                    bool system_fonts);

  // The files read so far, for tests of the cache.
  std::size_t files_read() const;

  static CjkFallbackFonts& process_wide();

 private:
  using ResultKey = std::tuple<bool, CjkScript, CjkFamilyClass>;

  std::optional<FontAnswer> search(CjkScript script, CjkFamilyClass family, bool bold);
  std::optional<std::shared_ptr<const ByteVector>> file_bytes(const std::filesystem::path& path);

  const std::vector<std::filesystem::path> folders_;
  std::mutex results_mutex_;  // guards results_; taken before files_mutex_
  std::map<ResultKey, std::optional<FontAnswer>> results_;
  mutable std::mutex files_mutex_;  // guards files_, file_index_ and files_read_
  std::map<std::filesystem::path, std::shared_ptr<const ByteVector>> files_;  // null: absent
  std::optional<std::map<std::string, std::filesystem::path>> file_index_;
  std::size_t files_read_ = 0;
};

// The state the interpreter settings hold: the wrapped resolver and the
// render options' system-font switch.
struct CjkResolverState {
  FontResolver default_resolver;
  bool system_fonts = true;
};

// The resolver: never fails; whatever it cannot answer goes to the default.
std::optional<FontAnswer> load_cjk_fallback_fonts(const CjkResolverState& state,
                                                  const FontQuery& query);

// The same as a resolver to install in the interpreter settings.
FontResolver make_cjk_fallback_resolver(FontResolver default_resolver, bool system_fonts);

}  // namespace pdfdrell::render
