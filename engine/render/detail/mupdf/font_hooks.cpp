// The interpreter asks for the faces of CJK fonts a document does not embed
// through a process-wide hook with no user pointer, so the job's resolver is
// found through this thread. An unanswered query returns null, after which
// MuPDF draws with its own built-in faces.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/detail/mupdf/context_internal.h"
#include "engine/render/detail/mupdf/font_hooks.h"

namespace pdfdrell::render::detail::mu {
namespace {

thread_local const FontResolver* t_resolver = nullptr;

// MuPDF keeps faces for as long as its store likes and reads their bytes in
// place, so every file handed out stays alive for the process (the files
// are few: one per script and class at most).
const ByteVector* keep_alive(std::shared_ptr<const ByteVector> bytes) {
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const ByteVector>> kept;
  std::lock_guard lock(mutex);
  const auto it = std::find(kept.begin(), kept.end(), bytes);
  if (it != kept.end()) return it->get();
  kept.push_back(std::move(bytes));
  return kept.back().get();
}

const FontResolver& default_resolver() {
  static const FontResolver resolver = make_cjk_fallback_resolver({}, true);
  return resolver;
}

CharacterCollection collection_of(int ordering) noexcept {
  switch (ordering) {
    case FZ_ADOBE_CNS: return CharacterCollection::TraditionalChinese;
    case FZ_ADOBE_GB: return CharacterCollection::SimplifiedChinese;
    case FZ_ADOBE_JAPAN: return CharacterCollection::Japanese;
    case FZ_ADOBE_KOREA: return CharacterCollection::Korean;
    default: return CharacterCollection::Other;
  }
}

// The C++ half of the hook: the bytes and face index of an answer, or false.
bool resolve_cjk(const char* name, int ordering, int serif, const ByteVector** bytes,
                 std::uint32_t* face) noexcept {
  try {
    FontQuery query;
    query.kind = FontQuery::Kind::Fallback;
    if (name != nullptr) query.name = std::string(name);
    query.collection = collection_of(ordering);
    query.serif = serif != 0;
    // MuPDF hands over no weight: the name tells.
    std::string lower = query.name.value_or(std::string());
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    query.bold = lower.find("bold") != std::string::npos || lower.find("heavy") != std::string::npos;
    query.weight = query.bold ? 700 : 400;
    const FontResolver& resolver = t_resolver != nullptr && *t_resolver ? *t_resolver : default_resolver();
    std::optional<FontAnswer> answer = resolver(query);
    if (!answer || !answer->bytes || answer->bytes->empty()) return false;
    *bytes = keep_alive(std::move(answer->bytes));
    *face = answer->face_index;
    return true;
  } catch (...) {
    return false;
  }
}

fz_font* cjk_hook(fz_context* ctx, const char* name, int ordering, int serif) {
  const ByteVector* bytes = nullptr;
  std::uint32_t face = 0;
  if (!resolve_cjk(name, ordering, serif, &bytes, &face) || face > 0x7fffffffu) return nullptr;
  fz_buffer* buffer = nullptr;
  fz_font* font = nullptr;
  fz_var(buffer);
  fz_var(font);
  fz_try(ctx) {
    buffer = fz_new_buffer_from_shared_data(ctx, reinterpret_cast<const unsigned char*>(bytes->data()),
                                            bytes->size());
    font = fz_new_font_from_buffer(ctx, name, buffer, static_cast<int>(face), 0);
  }
  fz_always(ctx) { fz_drop_buffer(ctx, buffer); }
  fz_catch(ctx) { font = nullptr; }
  return font;
}

}  // namespace

void install_font_hooks(fz_context* ctx) noexcept {
  fz_install_load_system_font_funcs(ctx, nullptr, cjk_hook, nullptr);
}

FontScope::FontScope(const FontResolver* resolver) noexcept : previous_(t_resolver) {
  t_resolver = resolver;
}

FontScope::~FontScope() { t_resolver = previous_; }

}  // namespace pdfdrell::render::detail::mu
