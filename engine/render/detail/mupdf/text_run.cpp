// The text interpreter: a pdf_processor of our own. MuPDF lexes the content,
// loads resources, fonts and their Unicode maps, evaluates optional content
// (proc->hidden) and calls the operators below; we keep the graphics and text
// state ourselves and hand every glyph to the text device as it is shown, so
// that marked content, MCIDs and ActualText stay around the glyphs they hold,
// also inside forms.
//
// Callbacks run inside MuPDF: C++ work in them sits behind `guarded`, which
// records an exception and asks MuPDF to stop through the cookie. Callbacks
// that call into MuPDF where it may throw hold no destructible locals.
#include "engine/render/detail/mupdf/text_run.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "engine/render/detail/mupdf/document_internal.h"
#include "engine/render/detail/mupdf/font_hooks.h"
#include "engine/render/text/detail/unicode.h"

namespace pdfdrell::render::detail {
namespace {

// Forms inside forms: deeper nesting is skipped. Each level costs a few of
// MuPDF's 256 try slots.
constexpr int kMaxFormDepth = 24;
// Saved graphics states and path points kept; more are counted, not stored.
constexpr std::size_t kMaxStates = 4096;
constexpr std::size_t kMaxPathPoints = 1u << 20;
constexpr std::size_t kMaxAnnotations = 4096;
// Clip boxes held on the device; clips past this many bound nothing more.
constexpr std::size_t kMaxClips = 1u << 16;
constexpr std::size_t kMaxQuadNumbers = 8 * 1024;

struct GState {
  TextMatrix ctm;
  double char_space = 0, word_space = 0, scale = 1, leading = 0, size = 0, rise = 0;
  int render = 0;
  pdf_font_desc* font = nullptr;  // one reference held per state
  std::uint32_t clips = 0;        // clip boxes this state pushed on the device
};

struct FormFrame {
  std::size_t states = 0;  // stack size to return to
  TextMatrix tm, tlm;
};

struct TextRunState {
  fz_context* ctx = nullptr;
  pdf_document* doc = nullptr;
  fz_cookie* cookie = nullptr;
  TextDevice* device = nullptr;
  std::vector<GState> stack;
  std::size_t states_dropped = 0;  // q past kMaxStates, matched by Q first
  TextMatrix tm, tlm;
  std::vector<PointD> path;  // user space
  bool pending_clip = false;
  std::vector<FormFrame> forms;
  std::exception_ptr fault;
};

struct TextProcessor {
  pdf_processor super;
  TextRunState* state;
};

TextRunState& state_of(pdf_processor* proc) { return *reinterpret_cast<TextProcessor*>(proc)->state; }

void stop_interpreting(TextRunState& s) noexcept {
  if (s.cookie != nullptr) std::atomic_ref<int>(s.cookie->abort).store(1, std::memory_order_relaxed);
}

template <class F>
void guarded(TextRunState& s, F&& f) noexcept {
  if (s.fault) return;
  try {
    f();
  } catch (...) {
    s.fault = std::current_exception();
    stop_interpreting(s);
  }
}

TextMatrix matrix_of(const fz_matrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// The font's text for a CID: its ToUnicode map, else the map MuPDF built from
// the encoding or the character collection. No entry is no text.
std::optional<std::string> unicode_of(pdf_font_desc* font, int cid) {
  int ucs[PDF_MRANGE_CAP];
  int n = 0;
  if (font->to_unicode != nullptr) n = pdf_lookup_cmap_full(font->to_unicode, static_cast<unsigned>(cid), ucs);
  if (n <= 0 && cid >= 0 && static_cast<std::size_t>(cid) < font->cid_to_ucs_len) {
    const unsigned short u = font->cid_to_ucs[cid];
    if (u != 0 && u != 0xFFFD) {
      ucs[0] = u;
      n = 1;
    }
  }
  if (n <= 0) return std::nullopt;
  if (n > PDF_MRANGE_CAP) n = PDF_MRANGE_CAP;
  std::string text;
  for (int i = 0; i < n; ++i) {
    const int c = ucs[i];
    // Surrogates and values past Unicode are not characters.
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
    text_detail::append_utf8(text, static_cast<char32_t>(c));
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// ---- text showing ----

void advance(TextRunState& s, double tx, double ty) {
  s.tm = TextMatrix{1, 0, 0, 1, tx, ty} * s.tm;
}

void show_glyph(TextRunState& s, pdf_processor* proc, int cid) {
  GState& g = s.stack.back();
  pdf_font_desc* font = g.font;
  TextMatrix tsm{g.size * g.scale, 0, 0, g.size, 0, g.rise};
  const pdf_hmtx h = pdf_lookup_hmtx(s.ctx, font, cid);
  double tx = 0, ty = 0;
  if (font->wmode == 0) {
    tx = (h.w * 0.001 * g.size + g.char_space) * g.scale;
  } else {
    const pdf_vmtx v = pdf_lookup_vmtx(s.ctx, font, cid);
    tsm.e -= v.x * std::fabs(g.size) * 0.001;
    tsm.f -= v.y * g.size * 0.001;
    ty = v.w * 0.001 * g.size + g.char_space;
  }
  if (!proc->hidden) {
    GlyphEvent e;
    e.kind = font->font != nullptr && font->font->t3procs != nullptr ? GlyphKind::Type3 : GlyphKind::Outline;
    e.unicode = unicode_of(font, cid);
    e.transform = g.ctm;
    e.glyph_transform = tsm * s.tm;
    e.vertical = font->wmode != 0;
    e.invisible = g.render == 3;
    e.code = static_cast<std::uint32_t>(cid);
    e.font_width = h.w;
    s.device->draw_glyph(e);
  }
  advance(s, tx, ty);
}

void show_space(TextRunState& s, double amount) {
  const GState& g = s.stack.back();
  if (g.font != nullptr && g.font->wmode != 0) {
    advance(s, 0, amount);
  } else {
    advance(s, amount * g.scale, 0);
  }
}

void show_string(TextRunState& s, pdf_processor* proc, const unsigned char* bytes, std::size_t len) {
  GState& g = s.stack.back();
  pdf_font_desc* font = g.font;
  if (font == nullptr || font->encoding == nullptr) return;
  auto* p = const_cast<unsigned char*>(bytes);
  unsigned char* end = p + len;
  while (p < end) {
    unsigned int cpt = 0;
    const int w = pdf_decode_cmap(font->encoding, p, end, &cpt);
    if (w <= 0) break;
    p += w;
    const int cid = pdf_lookup_cmap(font->encoding, cpt);
    if (cid >= 0) show_glyph(s, proc, cid);
    if (cpt == 32 && w == 1) show_space(s, s.stack.back().word_space);
  }
}

void op_Tj(fz_context*, pdf_processor* proc, char* str, size_t len) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] { show_string(s, proc, reinterpret_cast<const unsigned char*>(str), len); });
}

void next_line(TextRunState& s) {
  s.tlm = TextMatrix{1, 0, 0, 1, 0, -s.stack.back().leading} * s.tlm;
  s.tm = s.tlm;
}

void op_squote(fz_context*, pdf_processor* proc, char* str, size_t len) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] {
    next_line(s);
    show_string(s, proc, reinterpret_cast<const unsigned char*>(str), len);
  });
}

void op_dquote(fz_context*, pdf_processor* proc, float aw, float ac, char* str, size_t len) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] {
    s.stack.back().word_space = aw;
    s.stack.back().char_space = ac;
    next_line(s);
    show_string(s, proc, reinterpret_cast<const unsigned char*>(str), len);
  });
}

void op_TJ(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
  TextRunState& s = state_of(proc);
  const int n = pdf_array_len(ctx, array);
  for (int i = 0; i < n && !s.fault; ++i) {
    pdf_obj* item = pdf_array_get(ctx, array, i);
    if (pdf_is_string(ctx, item)) {
      const char* buf = pdf_to_str_buf(ctx, item);
      const std::size_t len = pdf_to_str_len(ctx, item);
      guarded(s, [&] { show_string(s, proc, reinterpret_cast<const unsigned char*>(buf), len); });
    } else if (pdf_is_number(ctx, item)) {
      const double v = pdf_to_real(ctx, item);
      guarded(s, [&] { show_space(s, -v * s.stack.back().size * 0.001); });
    }
  }
}

// ---- text state and positioning ----

void op_BT(fz_context*, pdf_processor* proc) {
  TextRunState& s = state_of(proc);
  s.tm = s.tlm = TextMatrix{};
}
void op_Tc(fz_context*, pdf_processor* proc, float v) { state_of(proc).stack.back().char_space = v; }
void op_Tw(fz_context*, pdf_processor* proc, float v) { state_of(proc).stack.back().word_space = v; }
void op_Tz(fz_context*, pdf_processor* proc, float v) { state_of(proc).stack.back().scale = v / 100.0; }
void op_TL(fz_context*, pdf_processor* proc, float v) { state_of(proc).stack.back().leading = v; }
void op_Tr(fz_context*, pdf_processor* proc, int v) { state_of(proc).stack.back().render = v; }
void op_Ts(fz_context*, pdf_processor* proc, float v) { state_of(proc).stack.back().rise = v; }

void op_Tf(fz_context* ctx, pdf_processor* proc, const char*, pdf_font_desc* font, float size) {
  GState& g = state_of(proc).stack.back();
  pdf_font_desc* old = g.font;
  g.font = font != nullptr ? pdf_keep_font(ctx, font) : nullptr;
  pdf_drop_font(ctx, old);
  g.size = size;
}

void op_Td(fz_context*, pdf_processor* proc, float tx, float ty) {
  TextRunState& s = state_of(proc);
  s.tlm = TextMatrix{1, 0, 0, 1, tx, ty} * s.tlm;
  s.tm = s.tlm;
}
void op_TD(fz_context* ctx, pdf_processor* proc, float tx, float ty) {
  state_of(proc).stack.back().leading = -ty;
  op_Td(ctx, proc, tx, ty);
}
void op_Tm(fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
  TextRunState& s = state_of(proc);
  s.tm = s.tlm = TextMatrix{a, b, c, d, e, f};
}
void op_Tstar(fz_context*, pdf_processor* proc) { next_line(state_of(proc)); }

// ---- graphics state ----

void push_state(TextRunState& s) {
  if (s.stack.size() >= kMaxStates) {
    ++s.states_dropped;
    return;
  }
  GState copy = s.stack.back();
  copy.clips = 0;
  if (copy.font != nullptr) pdf_keep_font(s.ctx, copy.font);
  s.stack.push_back(copy);
}

void pop_state(TextRunState& s) {
  if (s.states_dropped > 0) {
    --s.states_dropped;
    return;
  }
  if (s.stack.size() <= 1) return;
  GState& g = s.stack.back();
  for (std::uint32_t i = 0; i < g.clips; ++i) s.device->pop_clip();
  pdf_drop_font(s.ctx, g.font);
  s.stack.pop_back();
}

void op_q(fz_context*, pdf_processor* proc) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] { push_state(s); });
}
void op_Q(fz_context*, pdf_processor* proc) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] { pop_state(s); });
}
void op_cm(fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
  GState& g = state_of(proc).stack.back();
  g.ctm = TextMatrix{a, b, c, d, e, f} * g.ctm;
}

// ---- paths, clips, images ----

void add_point(TextRunState& s, double x, double y) {
  if (s.path.size() < kMaxPathPoints) s.path.push_back({x, y});
}

void op_m(fz_context*, pdf_processor* proc, float x, float y) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] { add_point(s, x, y); });
}
void op_c(fz_context*, pdf_processor* proc, float x1, float y1, float x2, float y2, float x3, float y3) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] {
    add_point(s, x1, y1);
    add_point(s, x2, y2);
    add_point(s, x3, y3);
  });
}
void op_v(fz_context*, pdf_processor* proc, float x2, float y2, float x3, float y3) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] {
    add_point(s, x2, y2);
    add_point(s, x3, y3);
  });
}
void op_re(fz_context*, pdf_processor* proc, float x, float y, float w, float h) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] {
    add_point(s, x, y);
    add_point(s, x + w, y);
    add_point(s, x + w, y + h);
    add_point(s, x, y + h);
  });
}
void op_W(fz_context*, pdf_processor* proc) { state_of(proc).pending_clip = true; }

// The end of a path: a clip it sets, and the drawing when it is painted.
void end_path(TextRunState& s, pdf_processor* proc, bool painted) {
  GState& g = s.stack.back();
  const bool drawn = painted && !proc->hidden && s.device->replacement_open();
  if (s.pending_clip || drawn) {
    std::vector<PointD> points;
    points.reserve(s.path.size());
    for (const PointD& p : s.path) points.push_back(apply(g.ctm, p));
    if (s.pending_clip && s.device->clip_depth() < kMaxClips) {
      BoxD box{INFINITY, INFINITY, -INFINITY, -INFINITY};
      for (const PointD& p : points) {
        box = {std::fmin(box[0], p.x), std::fmin(box[1], p.y), std::fmax(box[2], p.x), std::fmax(box[3], p.y)};
      }
      s.device->push_clip(box);
      ++g.clips;
    }
    if (drawn) s.device->draw_path(points, g.ctm.a, g.ctm.b);
  }
  s.path.clear();
  s.pending_clip = false;
}

void op_paint(fz_context*, pdf_processor* proc) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] { end_path(s, proc, true); });
}
void op_n(fz_context*, pdf_processor* proc) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] { end_path(s, proc, false); });
}

void op_Do_image(fz_context*, pdf_processor* proc, const char*, fz_image*) {
  TextRunState& s = state_of(proc);
  if (proc->hidden) return;
  guarded(s, [&] { s.device->draw_image(s.stack.back().ctm); });
}
void op_BI(fz_context* ctx, pdf_processor* proc, fz_image* image, const char*) {
  op_Do_image(ctx, proc, nullptr, image);
}

// Images are decoded for nothing outside a replacement-text span: MuPDF
// loads an XObject image only when the processor takes it.
void update_image_op(TextRunState& s, pdf_processor* proc) {
  proc->op_Do_image = s.device->replacement_open() ? op_Do_image : nullptr;
}

// ---- marked content ----

void begin_marked(TextRunState& s, pdf_processor* proc, const char* tag, int has_mcid, int mcid,
                  const char* actual, std::size_t actual_len) {
  guarded(s, [&] {
    std::optional<std::uint32_t> id;
    if (has_mcid && mcid >= 0) id = static_cast<std::uint32_t>(mcid);
    s.device->begin_marked_content(tag != nullptr ? std::string_view(tag) : std::string_view(), id);
    if (actual != nullptr) s.device->begin_replacement_text(std::string_view(actual, actual_len));
    update_image_op(s, proc);
  });
}

void op_BMC(fz_context*, pdf_processor* proc, const char* tag) {
  begin_marked(state_of(proc), proc, tag, 0, 0, nullptr, 0);
}

void op_BDC(fz_context* ctx, pdf_processor* proc, const char* tag, pdf_obj*, pdf_obj* cooked) {
  int has_mcid = 0, mcid = 0;
  const char* actual = nullptr;
  std::size_t actual_len = 0;
  if (pdf_is_dict(ctx, cooked)) {
    pdf_obj* m = pdf_dict_get(ctx, cooked, PDF_NAME(MCID));
    if (pdf_is_int(ctx, m)) {
      has_mcid = 1;
      mcid = pdf_to_int(ctx, m);
    }
    pdf_obj* a = pdf_dict_get(ctx, cooked, PDF_NAME(ActualText));
    if (pdf_is_string(ctx, a)) {
      actual = pdf_to_str_buf(ctx, a);
      actual_len = pdf_to_str_len(ctx, a);
    }
  }
  begin_marked(state_of(proc), proc, tag, has_mcid, mcid, actual, actual_len);
}

void op_EMC(fz_context*, pdf_processor* proc) {
  TextRunState& s = state_of(proc);
  guarded(s, [&] {
    s.device->end_marked_content();
    update_image_op(s, proc);
  });
}

// ---- forms ----

bool enter_form(TextRunState& s, const TextMatrix& matrix, const fz_rect& bbox, const TextMatrix* base) noexcept {
  bool entered = false;
  guarded(s, [&] {
    s.forms.push_back({s.stack.size(), s.tm, s.tlm});
    GState g = s.stack.back();
    g.clips = 0;
    g.ctm = matrix * (base != nullptr ? *base : g.ctm);
    if (g.font != nullptr) pdf_keep_font(s.ctx, g.font);
    s.stack.push_back(g);
    const PointD corners[4] = {{bbox.x0, bbox.y0}, {bbox.x1, bbox.y0}, {bbox.x1, bbox.y1}, {bbox.x0, bbox.y1}};
    BoxD box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const PointD& c : corners) {
      const PointD p = apply(s.stack.back().ctm, c);
      box = {std::fmin(box[0], p.x), std::fmin(box[1], p.y), std::fmax(box[2], p.x), std::fmax(box[3], p.y)};
    }
    s.device->push_clip(box);
    s.stack.back().clips = 1;
    entered = true;
  });
  return entered;
}

void leave_form(TextRunState& s) noexcept {
  if (s.forms.empty()) return;
  const FormFrame frame = s.forms.back();
  s.forms.pop_back();
  s.states_dropped = 0;
  while (s.stack.size() > frame.states && s.stack.size() > 1) {
    GState& g = s.stack.back();
    for (std::uint32_t i = 0; i < g.clips; ++i) s.device->pop_clip();
    pdf_drop_font(s.ctx, g.font);
    s.stack.pop_back();
  }
  s.tm = frame.tm;
  s.tlm = frame.tlm;
}

// Interprets a form's content with this processor: its Matrix after `base`
// (or the current transform), its BBox as a clip, its Resources (else the
// caller's). May throw through MuPDF.
void run_form(fz_context* ctx, TextProcessor* p, pdf_obj* form, pdf_obj* fallback_resources,
              const TextMatrix* base) {
  TextRunState* s = p->state;
  if (s->fault || static_cast<int>(s->forms.size()) >= kMaxFormDepth) return;
  if (pdf_mark_obj(ctx, form)) return;  // a form that holds itself
  int entered = 0;
  fz_var(entered);
  fz_try(ctx) {
    const fz_matrix m = pdf_dict_get_matrix(ctx, form, PDF_NAME(Matrix));
    const fz_rect bbox = pdf_dict_get_rect(ctx, form, PDF_NAME(BBox));
    pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(Resources));
    if (resources == nullptr) resources = fallback_resources;
    entered = enter_form(*s, matrix_of(m), bbox, base) ? 1 : 0;
    if (entered) pdf_process_contents(ctx, &p->super, s->doc, resources, form, s->cookie);
  }
  fz_always(ctx) {
    if (entered) leave_form(*s);
    pdf_unmark_obj(ctx, form);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void op_Do_form(fz_context* ctx, pdf_processor* proc, const char*, pdf_obj* form, pdf_obj* resources) {
  if (proc->hidden) return;
  run_form(ctx, reinterpret_cast<TextProcessor*>(proc), form, resources, nullptr);
}

// ---- the processor ----

void install_ops(pdf_processor* proc) {
  proc->op_q = op_q;
  proc->op_Q = op_Q;
  proc->op_cm = op_cm;
  proc->op_m = op_m;
  proc->op_l = op_m;
  proc->op_c = op_c;
  proc->op_v = op_v;
  proc->op_y = op_v;
  proc->op_re = op_re;
  proc->op_S = op_paint;
  proc->op_s = op_paint;
  proc->op_F = op_paint;
  proc->op_f = op_paint;
  proc->op_fstar = op_paint;
  proc->op_B = op_paint;
  proc->op_Bstar = op_paint;
  proc->op_b = op_paint;
  proc->op_bstar = op_paint;
  proc->op_n = op_n;
  proc->op_W = op_W;
  proc->op_Wstar = op_W;
  proc->op_BT = op_BT;
  proc->op_Tc = op_Tc;
  proc->op_Tw = op_Tw;
  proc->op_Tz = op_Tz;
  proc->op_TL = op_TL;
  proc->op_Tf = op_Tf;
  proc->op_Tr = op_Tr;
  proc->op_Ts = op_Ts;
  proc->op_Td = op_Td;
  proc->op_TD = op_TD;
  proc->op_Tm = op_Tm;
  proc->op_Tstar = op_Tstar;
  proc->op_TJ = op_TJ;
  proc->op_Tj = op_Tj;
  proc->op_squote = op_squote;
  proc->op_dquote = op_dquote;
  proc->op_BI = op_BI;
  proc->op_Do_form = op_Do_form;
  proc->op_BMC = op_BMC;
  proc->op_BDC = op_BDC;
  proc->op_EMC = op_EMC;
  proc->usage = "View";
}

// ---- shims: no C++ object with a destructor lives in these frames ----

int shim_new_processor(fz_context* ctx, TextRunState* state, TextProcessor** out) noexcept {
  TextProcessor* p = nullptr;
  fz_var(p);
  fz_try(ctx) {
    p = static_cast<TextProcessor*>(pdf_new_processor(ctx, sizeof(TextProcessor)));
    p->state = state;
    install_ops(&p->super);
  }
  fz_catch(ctx) { p = nullptr; }
  *out = p;
  return p != nullptr;
}

void shim_drop_processor(fz_context* ctx, TextProcessor* p) noexcept {
  fz_try(ctx) {
    pdf_close_processor(ctx, &p->super);
    pdf_drop_processor(ctx, &p->super);
  }
  fz_catch(ctx) {}
}

// 0: read; 1: MuPDF threw out of the content.
int shim_run_content(fz_context* ctx, pdf_document* doc, TextProcessor* p, int index, fz_cookie* cookie,
                     char (&message)[256]) noexcept {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, index);
    pdf_obj* resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    if (contents != nullptr) pdf_process_contents(ctx, &p->super, doc, resources, contents, cookie);
  }
  fz_catch(ctx) {
    mu::copy_caught_message(ctx, message);
    failed = 1;
  }
  return failed;
}

// What the annotation pass reads of one annotation, as views into MuPDF's
// objects (valid while the document lives).
struct RawAnnotation {
  pdf_obj* dict = nullptr;
  const char* subtype = nullptr;
  std::int64_t flags = 0;
  int has_irt = 0;
  const char* reply_type = nullptr;
  pdf_obj* normal = nullptr;  // AP /N
  int normal_is_stream = 0;
  const char* state = nullptr;  // AS
  int state_has_stream = 0;     // N is a dictionary with a stream under AS
  int has_rect = 0;
  double rect[4] = {};
};

const char* name_or_null(fz_context* ctx, pdf_obj* o) { return pdf_is_name(ctx, o) ? pdf_to_name(ctx, o) : nullptr; }

int shim_read_annotations(fz_context* ctx, pdf_document* doc, int index, RawAnnotation* out, std::size_t cap,
                          std::size_t* count) noexcept {
  std::size_t n = 0;
  int ok = 1;
  fz_var(n);
  fz_var(ok);
  fz_try(ctx) {
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, index);
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    const int len = pdf_is_array(ctx, annots) ? pdf_array_len(ctx, annots) : 0;
    for (int i = 0; i < len && n < cap; ++i) {
      pdf_obj* a = pdf_array_get(ctx, annots, i);
      if (!pdf_is_dict(ctx, a)) continue;
      RawAnnotation& r = out[n++];
      r = RawAnnotation{};
      r.dict = a;
      r.subtype = name_or_null(ctx, pdf_dict_get(ctx, a, PDF_NAME(Subtype)));
      pdf_obj* f = pdf_dict_get(ctx, a, PDF_NAME(F));
      r.flags = pdf_is_int(ctx, f) ? pdf_to_int64(ctx, f) : 0;
      r.has_irt = pdf_dict_get(ctx, a, PDF_NAME(IRT)) != nullptr;
      r.reply_type = name_or_null(ctx, pdf_dict_gets(ctx, a, "RT"));
      pdf_obj* normal = pdf_dict_getl(ctx, a, PDF_NAME(AP), PDF_NAME(N), nullptr);
      r.normal = normal;
      r.normal_is_stream = pdf_is_stream(ctx, normal);
      r.state = name_or_null(ctx, pdf_dict_get(ctx, a, PDF_NAME(AS)));
      if (!r.normal_is_stream && pdf_is_dict(ctx, normal) && r.state != nullptr)
        r.state_has_stream = pdf_is_stream(ctx, pdf_dict_gets(ctx, normal, r.state));
      pdf_obj* rect = pdf_dict_get(ctx, a, PDF_NAME(Rect));
      if (pdf_is_array(ctx, rect) && pdf_array_len(ctx, rect) >= 4) {
        r.has_rect = 1;
        for (int k = 0; k < 4; ++k) r.rect[k] = pdf_array_get_real(ctx, rect, k);
      }
    }
  }
  fz_catch(ctx) { ok = 0; }
  *count = n;
  return ok;
}

struct RawAppearance {
  pdf_obj* stream = nullptr;
  double bbox[4] = {};
  int has_matrix = 0;
  double matrix[6] = {};
};

int shim_read_appearance(fz_context* ctx, pdf_obj* normal, const char* state, RawAppearance* out) noexcept {
  int ok = 0;
  fz_var(ok);
  fz_try(ctx) {
    pdf_obj* stream = state != nullptr ? pdf_dict_gets(ctx, normal, state) : normal;
    pdf_obj* bbox = pdf_dict_get(ctx, stream, PDF_NAME(BBox));
    if (pdf_is_stream(ctx, stream) && pdf_is_array(ctx, bbox) && pdf_array_len(ctx, bbox) >= 4) {
      out->stream = stream;
      for (int k = 0; k < 4; ++k) out->bbox[k] = pdf_array_get_real(ctx, bbox, k);
      pdf_obj* m = pdf_dict_get(ctx, stream, PDF_NAME(Matrix));
      if (pdf_is_array(ctx, m) && pdf_array_len(ctx, m) >= 6) {
        out->has_matrix = 1;
        for (int k = 0; k < 6; ++k) out->matrix[k] = pdf_array_get_real(ctx, m, k);
      }
      ok = 1;
    }
  }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

// A form run with its own Matrix after `base`; 1 when MuPDF threw.
int shim_run_appearance(fz_context* ctx, TextProcessor* p, pdf_obj* stream, const TextMatrix* base,
                        char (&message)[256]) noexcept {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) { run_form(ctx, p, stream, nullptr, base); }
  fz_catch(ctx) {
    mu::copy_caught_message(ctx, message);
    failed = 1;
  }
  return failed;
}

// QuadPoints, C and CA of a highlight; the numbers go into the caller's arrays.
int shim_read_highlight(fz_context* ctx, pdf_obj* annot, float* quads, std::size_t quad_cap, std::size_t* quad_count,
                        int* has_quads, float* colour, std::size_t* colour_count, int* has_colour,
                        double* opacity, int* has_opacity) noexcept {
  int ok = 1;
  fz_var(ok);
  fz_try(ctx) {
    pdf_obj* q = pdf_dict_get(ctx, annot, PDF_NAME(QuadPoints));
    *has_quads = pdf_is_array(ctx, q);
    const int qn = *has_quads ? pdf_array_len(ctx, q) : 0;
    *quad_count = 0;
    for (int i = 0; i < qn && *quad_count < quad_cap; ++i) quads[(*quad_count)++] = pdf_array_get_real(ctx, q, i);
    pdf_obj* c = pdf_dict_get(ctx, annot, PDF_NAME(C));
    *has_colour = pdf_is_array(ctx, c);
    const int cn = *has_colour ? pdf_array_len(ctx, c) : 0;
    *colour_count = 0;
    for (int i = 0; i < cn && *colour_count < 8; ++i) colour[(*colour_count)++] = pdf_array_get_real(ctx, c, i);
    if (cn > 8) *colour_count = 9;  // too many components: no colour
    pdf_obj* ca = pdf_dict_get(ctx, annot, PDF_NAME(CA));
    *has_opacity = pdf_is_number(ctx, ca);
    *opacity = pdf_to_real(ctx, ca);
  }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

void release_states(TextRunState& s) noexcept {
  for (GState& g : s.stack) pdf_drop_font(s.ctx, g.font);
  s.stack.clear();
}

// The annotation pass: the annotations a viewer shows, their appearances
// placed on their Rect.
void annotation_pass(TextRunState& s, TextProcessor* p, const TextRunRequest& request, bool& damaged) {
  std::vector<RawAnnotation> raw(kMaxAnnotations);
  std::size_t count = 0;
  if (!shim_read_annotations(s.ctx, s.doc, static_cast<int>(request.page), raw.data(), raw.size(), &count))
    damaged = true;
  if (count == 0) return;
  std::vector<AnnotationFacts> facts(count);
  for (std::size_t i = 0; i < count; ++i) {
    const RawAnnotation& r = raw[i];
    AnnotationFacts& f = facts[i];
    if (r.subtype != nullptr) f.subtype = r.subtype;
    f.flags = r.flags;
    f.has_in_reply_to = r.has_irt != 0;
    if (r.reply_type != nullptr) f.reply_type = r.reply_type;
    f.normal_is_stream = r.normal_is_stream != 0;
    if (r.state_has_stream) f.normal_states.emplace_back(r.state);
    if (r.state != nullptr) f.appearance_state = r.state;
    if (r.has_rect) f.rect = std::array<double, 4>{r.rect[0], r.rect[1], r.rect[2], r.rect[3]};
  }
  const TextMatrix page = s.stack.front().ctm;
  for (const PlannedAnnotation& planned : plan_annotation_pass(facts, request.annotations)) {
    if (s.fault || (s.cookie != nullptr && s.cookie->abort)) break;
    const RawAnnotation& r = raw[planned.index];
    if (planned.appearance) {
      RawAppearance appearance;
      const char* state = planned.appearance->state ? r.state : nullptr;
      if (!shim_read_appearance(s.ctx, r.normal, state, &appearance)) continue;
      std::optional<TextMatrix> matrix;
      if (appearance.has_matrix) {
        const double* m = appearance.matrix;
        matrix = TextMatrix{m[0], m[1], m[2], m[3], m[4], m[5]};
      }
      const auto placement = appearance_placement(
          facts[planned.index], {appearance.bbox[0], appearance.bbox[1], appearance.bbox[2], appearance.bbox[3]},
          matrix, request.rotation);
      if (!placement) continue;
      const TextMatrix base = *placement * page;
      char message[256] = {};
      if (shim_run_appearance(s.ctx, p, appearance.stream, &base, message)) damaged = true;
      continue;
    }
    std::vector<float> quads(kMaxQuadNumbers);
    std::size_t quad_count = 0, colour_count = 0;
    float colour[8];
    int has_quads = 0, has_colour = 0, has_opacity = 0;
    double opacity = 1;
    if (!shim_read_highlight(s.ctx, r.dict, quads.data(), quads.size(), &quad_count, &has_quads, colour,
                             &colour_count, &has_colour, &opacity, &has_opacity))
      continue;
    std::optional<std::vector<float>> quad_points, colours;
    if (has_quads) quad_points = std::vector<float>(quads.begin(), quads.begin() + quad_count);
    if (has_colour && colour_count <= 8) colours = std::vector<float>(colour, colour + colour_count);
    const auto fill = highlight_fill(quad_points, colours, has_opacity ? std::optional<double>(opacity) : std::nullopt);
    if (!fill || !s.device->replacement_open()) continue;
    for (const auto& quad : fill->quads) {
      PointD points[4];
      for (int k = 0; k < 4; ++k) points[k] = apply(page, quad[k]);
      s.device->draw_path(points, page.a, page.b);
    }
  }
}

void collect_warning(void* user, mu::InterpreterWarning kind) noexcept;

struct WarningRelay {
  mu::WarningSink sink = nullptr;
  void* user = nullptr;
  bool cut_short = false;
};

void collect_warning(void* user, mu::InterpreterWarning kind) noexcept {
  auto* relay = static_cast<WarningRelay*>(user);
  if (kind == mu::InterpreterWarning::ContentCutShort) relay->cut_short = true;
  if (relay->sink != nullptr) relay->sink(relay->user, kind);
}

}  // namespace

TextRunOutcome interpret_page_text(InterpreterDocument& document, const TextRunRequest& request,
                                   TextDevice& device, std::stop_token stop) {
  fz_context* ctx = mu::thread_context();
  if (ctx == nullptr) return {TextRunOutcome::Kind::Failed, "the interpreter could not be started"};

  fz_cookie cookie{};
  std::stop_callback abort_on_stop(stop, [&cookie]() noexcept {
    std::atomic_ref<int>(cookie.abort).store(1, std::memory_order_relaxed);
  });
  WarningRelay relay{request.sink, request.sink_user, false};
  mu::JobScope scope(request.allocation_limit, collect_warning, &relay);

  auto guard = document.lock(stop);
  if (!guard.owns_lock()) return {TextRunOutcome::Kind::Cancelled, {}};
  apply_layers_locked(ctx, document, request.hidden_layers);
  mu::FontScope fonts(request.font_resolver);

  TextRunState s;
  s.ctx = ctx;
  s.doc = document.doc();
  s.cookie = &cookie;
  s.device = &device;
  s.stack.reserve(64);
  GState initial;
  initial.ctm = request.to_page;
  s.stack.push_back(initial);

  TextProcessor* p = nullptr;
  if (!shim_new_processor(ctx, &s, &p)) {
    return {TextRunOutcome::Kind::Failed, scope.budget().refused ? "out of memory" : "the interpreter could not be started"};
  }
  // The processor and the fonts the states hold go whatever leaves this frame.
  struct Release {
    fz_context* ctx;
    TextProcessor* p;
    TextRunState& s;
    ~Release() {
      shim_drop_processor(ctx, p);
      release_states(s);
    }
  } release{ctx, p, s};
  bool damaged = false;
  char message[256] = {};
  if (shim_run_content(ctx, s.doc, p, static_cast<int>(request.page), &cookie, message)) damaged = true;
  if (!s.fault) {
    // Saved states the content left open are closed like the interpreter's own.
    while (s.stack.size() > 1) pop_state(s);
    s.states_dropped = 0;
    guarded(s, [&] { device.close_replacement_span(); });
  }
  if (!s.fault && !cookie.abort && request.annotations.annotations) {
    p->super.op_Do_image = nullptr;
    annotation_pass(s, p, request, damaged);
    guarded(s, [&] { device.close_replacement_span(); });
  }
  if (s.fault) std::rethrow_exception(s.fault);
  if (std::atomic_ref<int>(cookie.abort).load()) {
    if (stop.stop_requested()) return {TextRunOutcome::Kind::Cancelled, {}};
  }
  if (scope.budget().refused) return {TextRunOutcome::Kind::Failed, "out of memory"};
  if (damaged || relay.cut_short || scope.budget().data_cut_short || cookie.errors > 0 || cookie.incomplete > 0 || cookie.abort)
    device.mark_incomplete();
  return {};
}

}  // namespace pdfdrell::render::detail
