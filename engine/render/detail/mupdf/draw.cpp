// Drawing one page: the page is recorded into a display list under the
// document's lock and the list is drawn into the caller's pixels without it,
// so other workers can use the document meanwhile.
//
// The frame is ours: pdf_run_page puts MuPDF's page transform in front of the
// matrix it is given, so the given matrix first undoes it. MuPDF would snap
// /Rotate 45 to a quarter turn and treats degenerate boxes its own way.
#include <atomic>
#include <cmath>
#include <stop_token>
#include <vector>

#include "engine/render/detail/mupdf/document_internal.h"
#include "engine/render/detail/mupdf/font_hooks.h"
#include "engine/render/detail/mupdf/recolour.h"

namespace pdfdrell::render::detail {
namespace {

fz_matrix to_fz(const PixelMatrix& m) {
  return {static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
          static_cast<float>(m.d), static_cast<float>(m.e), static_cast<float>(m.f)};
}

// No C++ object with a destructor lives in the shims' frames.

int shim_record(fz_context* ctx, pdf_document* doc, int index, const PixelMatrix* ours,
                fz_rect bounds, int hide_comments, const char* usage, fz_cookie* cookie,
                fz_display_list** out, char (&message)[256]) noexcept {
  pdf_page* page = nullptr;
  fz_display_list* list = nullptr;
  fz_device* dev = nullptr;
  int ok = 1;
  fz_var(page);
  fz_var(list);
  fz_var(dev);
  fz_var(ok);
  fz_try(ctx) {
    page = pdf_load_page(ctx, doc, index);
    fz_rect mediabox;
    fz_matrix page_ctm;
    pdf_page_transform(ctx, page, &mediabox, &page_ctm);
    list = fz_new_display_list(ctx, bounds);
    const double det = static_cast<double>(page_ctm.a) * page_ctm.d -
                       static_cast<double>(page_ctm.b) * page_ctm.c;
    // A page MuPDF thinks has no area cannot be reframed: it draws nothing.
    if (std::isfinite(det) && std::fabs(det) > 1e-12) {
      const double id = 1.0 / det;
      const double a = page_ctm.d * id, b = -page_ctm.b * id;
      const double c = -page_ctm.c * id, d = page_ctm.a * id;
      const double e = -(page_ctm.e * a + page_ctm.f * c);
      const double f = -(page_ctm.e * b + page_ctm.f * d);
      // inverse(page_ctm) then ours, in doubles before narrowing.
      const PixelMatrix& m = *ours;
      const PixelMatrix combined{a * m.a + b * m.c,       a * m.b + b * m.d,
                                 c * m.a + d * m.c,       c * m.b + d * m.d,
                                 e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
      dev = fz_new_list_device(ctx, list);
      if (hide_comments) {
        pdf_run_page_contents_with_usage(ctx, page, dev, to_fz(combined), usage, cookie);
        pdf_run_page_widgets_with_usage(ctx, page, dev, to_fz(combined), usage, cookie);
      } else {
        pdf_run_page_with_usage(ctx, page, dev, to_fz(combined), usage, cookie);
      }
      fz_close_device(ctx, dev);
    }
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
  }
  fz_catch(ctx) {
    mu::copy_caught_message(ctx, message);
    fz_drop_display_list(ctx, list);
    list = nullptr;
    ok = 0;
  }
  *out = list;
  return ok;
}

int shim_draw_list(fz_context* ctx, fz_display_list* list, fz_irect box, unsigned char* samples,
                   const mu::RecolourSetup* recolour, fz_cookie* cookie,
                   char (&message)[256]) noexcept {
  fz_pixmap* pix = nullptr;
  fz_device* dev = nullptr;
  fz_device* colours = nullptr;
  int ok = 1;
  fz_var(pix);
  fz_var(dev);
  fz_var(colours);
  fz_var(ok);
  fz_try(ctx) {
    pix = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_rgb(ctx), box, nullptr, 1, samples);
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    if (recolour != nullptr) colours = mu::new_recolour_device(ctx, dev, *recolour);
    fz_run_display_list(ctx, list, colours != nullptr ? colours : dev, fz_identity,
                        fz_rect_from_irect(box), cookie);
    if (colours != nullptr) fz_close_device(ctx, colours);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, colours);
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) {
    mu::copy_caught_message(ctx, message);
    ok = 0;
  }
  return ok;
}

void shim_drop_list(fz_context* ctx, fz_display_list* list) noexcept {
  fz_try(ctx) { fz_drop_display_list(ctx, list); }
  fz_catch(ctx) {}
}

// Recent recordings of this thread, so that the tiles of one page are
// recorded once. Lists do not refer to their document and may outlive it;
// the document's serial keeps a new document at a reused address apart.
struct CachedList {
  std::uint64_t document = 0;
  std::size_t page = 0;
  std::uint64_t variant = 0;  // layer switches, comments and usage
  PixelMatrix matrix;
  fz_display_list* list = nullptr;
};

bool same(const PixelMatrix& a, const PixelMatrix& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

class ListCache {
 public:
  static constexpr std::size_t kEntries = 3;

  ~ListCache() {
    if (fz_context* ctx = mu::thread_context()) {
      for (CachedList& e : entries_) shim_drop_list(ctx, e.list);
    }
  }
  // A new reference to the recording, or null.
  fz_display_list* find(fz_context* ctx, std::uint64_t document, std::size_t page,
                        std::uint64_t variant, const PixelMatrix& matrix) {
    for (CachedList& e : entries_) {
      if (e.document == document && e.page == page && e.variant == variant && same(e.matrix, matrix))
        return fz_keep_display_list(ctx, e.list);
    }
    return nullptr;
  }
  void add(fz_context* ctx, std::uint64_t document, std::size_t page, std::uint64_t variant,
           const PixelMatrix& matrix, fz_display_list* list) {
    if (entries_.size() == kEntries) {
      shim_drop_list(ctx, entries_.front().list);
      entries_.erase(entries_.begin());
    }
    entries_.push_back({document, page, variant, matrix, fz_keep_display_list(ctx, list)});
  }

 private:
  std::vector<CachedList> entries_;
};

// What besides the page and matrix decides a recording: the comments switch,
// the usage and the layer switches asked for (a recording is made right after
// they are applied, under the same lock).
std::uint64_t recording_variant(const DrawRequest& request) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(request.hide_comments ? 1 : 0);
  mix(request.print ? 1 : 0);
  mix(request.hidden_layers ? 1 : 0);
  if (request.hidden_layers) {
    for (const cos::ObjectId& id : *request.hidden_layers) mix((std::uint64_t{id.number} << 16) | id.generation);
  }
  return h;
}

DrawOutcome failed(const mu::JobScope& scope, const char* message) {
  DrawOutcome out;
  out.kind = DrawOutcome::Kind::Failed;
  // FreeType reports refused allocations as generic errors: the budget knows.
  out.message = scope.budget().refused ? "out of memory" : message;
  return out;
}

}  // namespace

DrawOutcome draw_interpreter_page(InterpreterDocument& document, const DrawRequest& request,
                                  std::stop_token stop) noexcept {
  try {
    fz_context* ctx = mu::thread_context();
    if (ctx == nullptr) return {DrawOutcome::Kind::Failed, "the interpreter could not be started"};
    if (!request.draw_content) return {};

    fz_cookie cookie{};
    std::stop_callback abort_on_stop(stop, [&cookie]() noexcept {
      std::atomic_ref<int>(cookie.abort).store(1, std::memory_order_relaxed);
    });
    mu::JobScope scope(request.allocation_limit, request.sink, request.sink_user);
    const fz_irect box{request.x, request.y,
                       request.x + static_cast<std::int32_t>(request.width),
                       request.y + static_cast<std::int32_t>(request.height)};
    char message[256] = {};

    thread_local ListCache cache;
    const std::uint64_t variant = recording_variant(request);
    fz_display_list* list = request.reuse_recording
                                ? cache.find(ctx, document.serial(), request.page, variant, request.matrix)
                                : nullptr;
    if (list == nullptr) {
      auto guard = document.lock(stop);
      if (!guard.owns_lock()) return {DrawOutcome::Kind::Cancelled, {}};
      apply_layers_locked(ctx, document, request.hidden_layers);
      {
        mu::FontScope fonts(request.font_resolver);
        const int index = static_cast<int>(request.page);
        if (!shim_record(ctx, document.doc(), index, &request.matrix, fz_rect_from_irect(box),
                         request.hide_comments ? 1 : 0, request.print ? "Print" : "View", &cookie,
                         &list, message)) {
          if (std::atomic_ref<int>(cookie.abort).load()) return {DrawOutcome::Kind::Cancelled, {}};
          return failed(scope, message);
        }
        // A recording cut short by the cookie is not kept.
        if (request.reuse_recording && !std::atomic_ref<int>(cookie.abort).load())
          cache.add(ctx, document.serial(), request.page, variant, request.matrix, list);
      }
    }
    mu::RecolourSetup recolour{};
    if (request.reading) {
      const ReadingColours& r = *request.reading;
      for (int i = 0; i < 3; ++i) {
        recolour.text[i] = r.text[i] / 255.0f;
        recolour.background[i] = r.background[i] / 255.0f;
      }
      recolour.only_black = r.only_black;
      recolour.line_art = r.line_art;
    }
    const int drawn = shim_draw_list(ctx, list, box, request.pixels,
                                     request.reading ? &recolour : nullptr, &cookie, message);
    shim_drop_list(ctx, list);
    if (std::atomic_ref<int>(cookie.abort).load()) return {DrawOutcome::Kind::Cancelled, {}};
    if (!drawn) return failed(scope, message);
    return {};
  } catch (...) {
    return {DrawOutcome::Kind::Failed, "internal error while drawing"};
  }
}

}  // namespace pdfdrell::render::detail
