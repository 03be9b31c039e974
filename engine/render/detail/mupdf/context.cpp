#include "engine/render/detail/mupdf/context_internal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pdfdrell::render::detail::mu {

void install_content_reader() noexcept;  // first_instruction.cpp
void install_font_hooks(fz_context* ctx) noexcept;  // font_hooks.cpp

namespace {

// MuPDF's shared state (store, glyph cache, font context) is guarded by these
// for every clone of the base context.
std::mutex g_locks[FZ_LOCK_MAX];

void lock_cb(void*, int lock) { g_locks[lock].lock(); }
void unlock_cb(void*, int lock) { g_locks[lock].unlock(); }

// The job of this thread: its allocation budget and warning sink.
thread_local JobBudget* t_budget = nullptr;
thread_local WarningSink t_sink = nullptr;
thread_local void* t_sink_user = nullptr;
std::atomic<std::uint64_t> g_next_token{1};

// Each block carries its size and the token of the job that allocated it, so
// that a block freed during the same job gives its bytes back to the budget;
// blocks freed later, or on another thread, just go.
struct alignas(16) Header {
  std::size_t size;
  std::uint64_t token;
};
static_assert(sizeof(Header) == 16);

bool charge(JobBudget* b, std::size_t size) noexcept {
  if (b == nullptr) return true;
  if (size > b->limit || b->used > b->limit - size) {
    b->refused = true;
    return false;
  }
  b->used += size;
  return true;
}

void credit(JobBudget* b, const Header* h) noexcept {
  if (b == nullptr || h->token == 0 || h->token != b->token) return;
  b->used -= h->size < b->used ? h->size : b->used;
}

void* alloc_cb(void*, std::size_t size) {
  if (size > SIZE_MAX - sizeof(Header)) return nullptr;
  JobBudget* b = t_budget;
  if (!charge(b, size)) return nullptr;
  auto* h = static_cast<Header*>(std::malloc(size + sizeof(Header)));
  if (h == nullptr) {
    if (b != nullptr) b->used -= size;
    return nullptr;
  }
  h->size = size;
  h->token = b != nullptr ? b->token : 0;
  return h + 1;
}

void free_cb(void*, void* p) {
  if (p == nullptr) return;
  Header* h = static_cast<Header*>(p) - 1;
  credit(t_budget, h);
  std::free(h);
}

void* realloc_cb(void* opaque, void* p, std::size_t size) {
  if (p == nullptr) return alloc_cb(opaque, size);
  if (size == 0) {
    free_cb(opaque, p);
    return nullptr;
  }
  if (size > SIZE_MAX - sizeof(Header)) return nullptr;
  Header* h = static_cast<Header*>(p) - 1;
  JobBudget* b = t_budget;
  const bool ours = b != nullptr && h->token != 0 && h->token == b->token;
  // Charge the whole new size to this job unless the block is already its own.
  const std::size_t old_size = h->size;
  if (ours) {
    if (size > old_size && !charge(b, size - old_size)) return nullptr;
  } else if (!charge(b, size)) {
    return nullptr;
  }
  auto* n = static_cast<Header*>(std::realloc(h, size + sizeof(Header)));
  if (n == nullptr) {
    if (b != nullptr) {
      const std::size_t charged = ours ? (size > old_size ? size - old_size : 0) : size;
      b->used -= charged < b->used ? charged : b->used;
    }
    return nullptr;
  }
  if (ours && size < old_size) b->used -= (old_size - size) < b->used ? old_size - size : b->used;
  n->size = size;
  if (!ours) n->token = b != nullptr ? b->token : 0;
  return n + 1;
}

fz_alloc_context g_alloc = {nullptr, alloc_cb, realloc_cb, free_cb};
fz_locks_context g_lock_context = {nullptr, lock_cb, unlock_cb};

// MuPDF prints every throw through the error callback; the shims report
// errors themselves.
void quiet_error_cb(void*, const char*) {}

void warning_cb(void*, const char* message) {
  WarningSink sink = t_sink;
  if (sink == nullptr || message == nullptr) return;
  InterpreterWarning kind;
  if (classify_warning(message, kind)) sink(t_sink_user, kind);
}

void set_callbacks(fz_context* ctx) noexcept {
  fz_set_error_callback(ctx, quiet_error_cb, nullptr);
  fz_set_warning_callback(ctx, warning_cb, nullptr);
}

constexpr std::size_t kStoreSize = 256u << 20;

fz_context* base_context() noexcept {
  static fz_context* base = [] {
    fz_context* ctx = fz_new_context(&g_alloc, &g_lock_context, kStoreSize);
    if (ctx == nullptr) return ctx;
    set_callbacks(ctx);
    fz_var(ctx);
    fz_try(ctx) { fz_register_document_handlers(ctx); }
    fz_catch(ctx) {}
    // The font context, and with it the hooks, is shared by every clone.
    install_font_hooks(ctx);
    install_content_reader();
    return ctx;
  }();
  return base;
}

struct ThreadContext {
  fz_context* ctx = nullptr;
  bool failed = false;
  ~ThreadContext() {
    if (ctx != nullptr) fz_drop_context(ctx);
  }
};

bool contains(const char* text, const char* word) noexcept {
  return std::strstr(text, word) != nullptr;
}

}  // namespace

fz_context* thread_context() noexcept {
  thread_local ThreadContext holder;
  if (holder.ctx == nullptr && !holder.failed) {
    fz_context* base = base_context();
    holder.ctx = base != nullptr ? fz_clone_context(base) : nullptr;
    if (holder.ctx != nullptr) {
      set_callbacks(holder.ctx);
    } else {
      holder.failed = true;
    }
  }
  return holder.ctx;
}

void copy_caught_message(fz_context* ctx, char (&out)[256]) noexcept {
  const char* m = fz_caught_message(ctx);
  if (m == nullptr) m = "";
  std::strncpy(out, m, sizeof out - 1);
  out[sizeof out - 1] = '\0';
}

bool classify_warning(const char* m, InterpreterWarning& kind) noexcept {
  if (contains(m, "... repeated ")) return false;
  if (contains(m, "font") || contains(m, "glyph") || contains(m, "cmap") ||
      contains(m, "CMap") || contains(m, "cid") || contains(m, "FreeType")) {
    kind = InterpreterWarning::Font;
  } else if (contains(m, "out of memory") || contains(m, "limit") || contains(m, "too many") ||
             contains(m, "too large") || contains(m, "too deep") || contains(m, "overflow")) {
    kind = InterpreterWarning::ResourceLimit;
  } else if (contains(m, "image") || contains(m, "jpeg") || contains(m, "jpx") ||
             contains(m, "jbig2") || contains(m, "JPX") || contains(m, "JBIG2") ||
             contains(m, "flate") || contains(m, "lzw") || contains(m, "fax") ||
             contains(m, "decode")) {
    kind = InterpreterWarning::ImageDecode;
  } else if (contains(m, "unsupported") || contains(m, "not supported") ||
             contains(m, "unknown") || contains(m, "not implemented")) {
    kind = InterpreterWarning::UnsupportedFeature;
  } else if (contains(m, "premature end") || contains(m, "truncated") ||
             contains(m, "Ignoring error") || contains(m, "ignoring error") ||
             contains(m, "aborted") || contains(m, "cannot parse content")) {
    kind = InterpreterWarning::ContentCutShort;
  } else if (contains(m, "syntax") || contains(m, "expected") || contains(m, "malformed")) {
    kind = InterpreterWarning::Syntax;
  } else {
    kind = InterpreterWarning::Other;
  }
  return true;
}

JobScope::JobScope(std::uint64_t allocation_limit, WarningSink sink, void* sink_user) noexcept
    : previous_budget_(t_budget), previous_sink_(t_sink), previous_user_(t_sink_user) {
  budget_.limit = allocation_limit;
  budget_.token = g_next_token.fetch_add(1, std::memory_order_relaxed);
  if (fz_context* ctx = thread_context()) {
    // A warning still held back from the previous job belongs to it.
    t_sink = nullptr;
    fz_flush_warnings(ctx);
  }
  t_budget = &budget_;
  t_sink = sink;
  t_sink_user = sink_user;
}

JobScope::~JobScope() {
  if (fz_context* ctx = thread_context()) fz_flush_warnings(ctx);
  t_budget = previous_budget_;
  t_sink = previous_sink_;
  t_sink_user = previous_user_;
}

}  // namespace pdfdrell::render::detail::mu
