#include "engine/filters/detail/fax_wall.h"

extern "C" {
#include <mupdf/fitz.h>
}

#include <mutex>

namespace pdfdrell::filters::detail {
namespace {

// MuPDF's shared state (allocator, store) is guarded by these; each call
// works in its own clone of one base context.
std::mutex g_fz_mutexes[FZ_LOCK_MAX];

void fz_lock_cb(void*, int lock) { g_fz_mutexes[lock].lock(); }
void fz_unlock_cb(void*, int lock) { g_fz_mutexes[lock].unlock(); }
void fz_quiet_cb(void*, const char*) {}

fz_locks_context g_locks = {nullptr, fz_lock_cb, fz_unlock_cb};

fz_context* base_context() {
  // Made once and kept for the life of the process.
  static fz_context* base = [] {
    fz_context* ctx = fz_new_context(nullptr, &g_locks, FZ_STORE_DEFAULT);
    if (ctx != nullptr) {
      fz_set_warning_callback(ctx, fz_quiet_cb, nullptr);
      fz_set_error_callback(ctx, fz_quiet_cb, nullptr);
    }
    return ctx;
  }();
  return base;
}

constexpr std::size_t kChunk = 64 * 1024;

// No C++ object with a destructor lives in this frame: a longjmp out of
// MuPDF would skip it.
void run_fax(fz_context* ctx, const std::uint8_t* data, std::size_t size, const FaxSetup* s,
             std::uint64_t max_bytes, FaxSink sink, void* user, unsigned char* buffer) {
  fz_stream* memory = nullptr;
  fz_stream* fax = nullptr;
  fz_var(memory);
  fz_var(fax);
  fz_try(ctx) {
    memory = fz_open_memory(ctx, data, size);
    fax = fz_open_faxd(ctx, memory, s->k, s->end_of_line, s->encoded_byte_align, s->columns,
                       s->rows, s->end_of_block, s->black_is_1);
    std::uint64_t delivered = 0;
    while (delivered < max_bytes) {
      std::size_t want = kChunk;
      if (max_bytes - delivered < want) want = static_cast<std::size_t>(max_bytes - delivered);
      const std::size_t got = fz_read(ctx, fax, buffer, want);
      if (got == 0) break;
      delivered += got;
      if (!sink(user, buffer, got)) break;
    }
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, fax);
    fz_drop_stream(ctx, memory);
  }
  fz_catch(ctx) {
    // Damaged fax data: what was delivered stands.
  }
}

}  // namespace

void fax_decode(const std::uint8_t* data, std::size_t size, const FaxSetup& setup,
                std::uint64_t max_bytes, FaxSink sink, void* user) noexcept {
  fz_context* base = base_context();
  if (base == nullptr) return;
  fz_context* ctx = fz_clone_context(base);
  if (ctx == nullptr) return;
  fz_set_warning_callback(ctx, fz_quiet_cb, nullptr);
  fz_set_error_callback(ctx, fz_quiet_cb, nullptr);
  unsigned char* buffer = static_cast<unsigned char*>(fz_malloc_no_throw(ctx, kChunk));
  if (buffer != nullptr) {
    run_fax(ctx, data, size, &setup, max_bytes, sink, user, buffer);
    fz_free(ctx, buffer);
  }
  fz_drop_context(ctx);
}

}  // namespace pdfdrell::filters::detail
