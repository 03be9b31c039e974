// The parsed document behind the opaque InterpreterDocument, for the files of
// this folder.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/render/detail/mupdf/context_internal.h"
#include "engine/render/detail/mupdf/interpreter.h"

namespace pdfdrell::render::detail {

// The layer switches of a parse: what the document's default configuration
// showed, and what was asked last. Guarded by the document's lock.
struct LayerState {
  bool read = false;
  // Per optional content group, in the interpreter's order: its object and
  // whether the default configuration shows it.
  std::vector<std::pair<cos::ObjectId, unsigned char>> initial;
  std::optional<std::vector<cos::ObjectId>> applied;
  // Counts changes, so recordings made under other switches are not reused.
  std::uint64_t generation = 0;
};

class InterpreterDocument {
 public:
  InterpreterDocument(std::shared_ptr<const ByteVector> bytes, pdf_document* doc) noexcept
      : bytes_(std::move(bytes)), doc_(doc), serial_(next_serial()) {}
  ~InterpreterDocument();
  InterpreterDocument(const InterpreterDocument&) = delete;
  InterpreterDocument& operator=(const InterpreterDocument&) = delete;

  // Guards doc_: MuPDF's document is not thread-safe, and even a page load
  // writes into it. Waits in 50 ms steps so that a withdrawn job stops
  // waiting; empty when `stop` fired first.
  std::unique_lock<std::timed_mutex> lock(std::stop_token stop);

  pdf_document* doc() const noexcept { return doc_; }
  // Unique for the life of the process, unlike the address.
  std::uint64_t serial() const noexcept { return serial_; }
  // Under the lock.
  LayerState& layers() noexcept { return layers_; }

 private:
  static std::uint64_t next_serial() noexcept {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
  }

  std::timed_mutex mutex_;
  std::shared_ptr<const ByteVector> bytes_;  // MuPDF reads them in place
  pdf_document* doc_;
  std::uint64_t serial_;
  LayerState layers_;
};

// Sets the document's layer switches (see RenderOptions::hidden_layers);
// the caller holds the lock. False when MuPDF failed part way.
bool apply_layers_locked(fz_context* ctx, InterpreterDocument& document,
                         const std::optional<std::vector<cos::ObjectId>>& hidden) noexcept;

}  // namespace pdfdrell::render::detail
