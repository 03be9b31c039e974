// The parsed document behind the opaque InterpreterDocument, for the files of
// this folder.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>

#include "engine/base/bytes.h"
#include "engine/render/detail/mupdf/context_internal.h"
#include "engine/render/detail/mupdf/interpreter.h"

namespace pdfdrell::render::detail {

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

 private:
  static std::uint64_t next_serial() noexcept {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
  }

  std::timed_mutex mutex_;
  std::shared_ptr<const ByteVector> bytes_;  // MuPDF reads them in place
  pdf_document* doc_;
  std::uint64_t serial_;
};

}  // namespace pdfdrell::render::detail
