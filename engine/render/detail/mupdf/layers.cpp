// Layer (optional content) switches of a parse. MuPDF keeps one on/off state
// per group in its document and judges visibility from it while a page
// runs; its groups are indexed in the order of /OCProperties /OCGs, which is
// how a group's object is matched to an index here.
#include <algorithm>
#include <vector>

#include "engine/render/detail/mupdf/document_internal.h"

namespace pdfdrell::render::detail {
namespace {

// A document with more groups than this keeps its default switches.
constexpr int kMaxLayers = 65536;

struct GroupRead {
  std::uint32_t number;
  std::uint16_t generation;
  unsigned char enabled;
};

// The groups in MuPDF's order; -1 when they cannot be matched to objects.
int shim_read_groups(fz_context* ctx, pdf_document* doc, GroupRead* out, int capacity) noexcept {
  int count = -1;
  fz_var(count);
  fz_try(ctx) {
    const int layers = pdf_count_layers(ctx, doc);
    pdf_obj* groups = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/OCProperties/OCGs");
    if (layers >= 0 && layers <= capacity && pdf_array_len(ctx, groups) == layers) {
      for (int i = 0; i < layers; ++i) {
        pdf_obj* group = pdf_array_get(ctx, groups, i);
        out[i].number = static_cast<std::uint32_t>(pdf_to_num(ctx, group));
        out[i].generation = static_cast<std::uint16_t>(pdf_to_gen(ctx, group));
        out[i].enabled = pdf_layer_is_enabled(ctx, doc, i) ? 1 : 0;
      }
      count = layers;
    }
  }
  fz_catch(ctx) { count = -1; }
  return count;
}

int shim_count_layers(fz_context* ctx, pdf_document* doc) noexcept {
  int count = -1;
  fz_var(count);
  fz_try(ctx) { count = pdf_count_layers(ctx, doc); }
  fz_catch(ctx) { count = -1; }
  return count;
}

int shim_enable(fz_context* ctx, pdf_document* doc, const unsigned char* states, int count) noexcept {
  int ok = 1;
  fz_var(ok);
  fz_try(ctx) {
    for (int i = 0; i < count; ++i) pdf_enable_layer(ctx, doc, i, states[i]);
  }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

}  // namespace

bool apply_layers_locked(fz_context* ctx, InterpreterDocument& document,
                         const std::optional<std::vector<cos::ObjectId>>& hidden) noexcept {
  try {
    LayerState& state = document.layers();
    if (state.read && state.applied == hidden) return true;
    if (!state.read) {
      const int count = shim_count_layers(ctx, document.doc());
      if (count > 0 && count <= kMaxLayers) {
        std::vector<GroupRead> groups(static_cast<std::size_t>(count));
        const int read = shim_read_groups(ctx, document.doc(), groups.data(), count);
        for (int i = 0; i < read; ++i) {
          const GroupRead& g = groups[static_cast<std::size_t>(i)];
          state.initial.emplace_back(cos::ObjectId{g.number, g.generation}, g.enabled);
        }
      }
      state.read = true;
    }
    if (state.initial.empty()) {
      state.applied = hidden;
      return true;
    }
    std::vector<unsigned char> wanted;
    wanted.reserve(state.initial.size());
    for (const auto& [id, initially] : state.initial) {
      if (!hidden) {
        wanted.push_back(initially);
      } else {
        wanted.push_back(std::find(hidden->begin(), hidden->end(), id) == hidden->end() ? 1 : 0);
      }
    }
    state.applied = hidden;
    ++state.generation;
    return shim_enable(ctx, document.doc(), wanted.data(), static_cast<int>(wanted.size())) != 0;
  } catch (...) {
    return false;
  }
}

bool apply_interpreter_layers(InterpreterDocument& document,
                              const std::optional<std::vector<cos::ObjectId>>& hidden,
                              std::stop_token stop) noexcept {
  try {
    fz_context* ctx = mu::thread_context();
    if (ctx == nullptr) return false;
    auto guard = document.lock(stop);
    if (!guard.owns_lock()) return false;
    return apply_layers_locked(ctx, document, hidden);
  } catch (...) {
    return false;
  }
}

}  // namespace pdfdrell::render::detail
