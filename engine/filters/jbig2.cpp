#include "engine/filters/jbig2.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/filters/detail/jbig2_segments.h"

// Last: this header defines `inline` away when it thinks it is missing.
#include <jbig2.h>
#undef inline

namespace pdfdrell::filters {
namespace {

constexpr std::string_view kFilter = "JBIG2Decode";
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;
constexpr std::uint64_t kWorkingCap = std::uint64_t{1} << 30;

std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > kMax64 / b ? kMax64 : a * b;
}
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > kMax64 - b ? kMax64 : a + b; }

std::string times(std::uint64_t w, std::uint64_t h) {
  return std::to_string(w) + " \xC3\x97 " + std::to_string(h);
}

// jbig2dec allocates through this; every byte it asks for is spent from the
// working allowance, and a request beyond what is left fails.
struct BudgetAllocator {
  Jbig2Allocator base;  // first, so jbig2dec's pointer is ours
  std::uint64_t remaining = 0;
  std::uint64_t spent = 0;
  bool exhausted = false;
};

// Each block carries its size in front, so that realloc can charge growth only.
constexpr std::size_t kHeader = alignof(std::max_align_t);

bool charge(BudgetAllocator* a, std::uint64_t size) {
  if (size > a->remaining) {
    a->exhausted = true;
    return false;
  }
  a->remaining -= size;
  a->spent += size;
  return true;
}

void* budget_alloc(Jbig2Allocator* base, std::size_t size) {
  auto* a = reinterpret_cast<BudgetAllocator*>(base);
  if (size > std::numeric_limits<std::size_t>::max() - kHeader || !charge(a, size)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void budget_free(Jbig2Allocator*, void* p) {
  if (p != nullptr) std::free(static_cast<unsigned char*>(p) - kHeader);
}

void* budget_realloc(Jbig2Allocator* base, void* p, std::size_t size) {
  if (p == nullptr) return budget_alloc(base, size);
  auto* a = reinterpret_cast<BudgetAllocator*>(base);
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  std::size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  if (size > std::numeric_limits<std::size_t>::max() - kHeader) return nullptr;
  if (size > old && !charge(a, size - old)) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  return grown + kHeader;
}

struct Messages {
  std::string first_fatal;
  std::string last_warning;
};

void on_message(void* data, const char* msg, Jbig2Severity severity, uint32_t) {
  auto* m = static_cast<Messages*>(data);
  if (msg == nullptr) return;
  try {
    if (severity == JBIG2_SEVERITY_FATAL && m->first_fatal.empty()) m->first_fatal = msg;
    if (severity == JBIG2_SEVERITY_WARNING) m->last_warning = msg;
  } catch (...) {
    // jbig2dec is C: nothing may unwind through it.
  }
}

// Owns the decoder contexts for one decode.
class Decoder {
 public:
  explicit Decoder(BudgetAllocator& alloc) : alloc_(alloc) {}
  ~Decoder() {
    if (page_ != nullptr) jbig2_release_page(ctx_, page_);
    if (ctx_ != nullptr) jbig2_ctx_free(ctx_);
    if (globals_ != nullptr) jbig2_global_ctx_free(globals_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // The page image, or null with a message.
  Jbig2Image* run(ByteSpan data, std::optional<ByteSpan> globals) {
    if (globals && !globals->empty()) {
      Jbig2Ctx* g = jbig2_ctx_new(&alloc_.base, JBIG2_OPTIONS_EMBEDDED, nullptr, on_message, &messages_);
      if (g == nullptr) return nullptr;
      const int rc = jbig2_data_in(g, globals->data(), globals->size());
      globals_ = jbig2_make_global_ctx(g);
      if (rc < 0) return nullptr;
    }
    ctx_ = jbig2_ctx_new(&alloc_.base, JBIG2_OPTIONS_EMBEDDED, globals_, on_message, &messages_);
    if (ctx_ == nullptr) return nullptr;
    if (jbig2_data_in(ctx_, data.data(), data.size()) < 0) return nullptr;
    if (jbig2_complete_page(ctx_) < 0) return nullptr;
    page_ = jbig2_page_out(ctx_);
    return page_;
  }

  std::string message() const {
    if (!messages_.first_fatal.empty()) return messages_.first_fatal;
    if (!messages_.last_warning.empty()) return messages_.last_warning;
    return "no page was decoded";
  }

 private:
  BudgetAllocator& alloc_;
  Messages messages_;
  Jbig2GlobalCtx* globals_ = nullptr;
  Jbig2Ctx* ctx_ = nullptr;
  Jbig2Image* page_ = nullptr;
};

}  // namespace

Expected<ByteVector, FilterError> decode_jbig2(ByteSpan data, std::optional<ByteSpan> globals,
                                               std::uint32_t width, std::uint32_t height,
                                               std::uint64_t limit, std::uint64_t& allowance) {
  ByteVector out;
  if (height == 0) return out;
  auto spent = [&allowance] {
    allowance = 0;
    return make_unexpected(FilterError::budget_spent());
  };
  const std::uint64_t globals_size = globals ? globals->size() : 0;
  const std::uint64_t parse_charge = mul_sat(add_sat(data.size(), globals_size), 4);
  if (allowance == 0 || allowance < parse_charge) return spent();
  allowance -= parse_charge;

  detail::Jbig2Survey survey;
  if (globals) detail::survey_jbig2(*globals, survey);
  detail::Jbig2Survey page_survey;
  if (survey.error.empty()) detail::survey_jbig2(data, page_survey);
  if (!survey.error.empty()) return make_unexpected(FilterError::corrupt(kFilter, survey.error));
  if (!page_survey.error.empty()) {
    return make_unexpected(FilterError::corrupt(kFilter, page_survey.error));
  }
  if (!page_survey.has_page_info) {
    return make_unexpected(FilterError::corrupt(kFilter, "no page information segment"));
  }
  const std::uint64_t page_height = page_survey.page_height.value_or(height);
  auto size_mismatch = [&](std::uint64_t pw, std::uint64_t ph) {
    return make_unexpected(FilterError::corrupt(
        kFilter, "a page of " + times(pw, ph) + " pixels for an image of " + times(width, height)));
  };
  if (*page_survey.page_width != width || page_height != height) {
    return size_mismatch(*page_survey.page_width, page_height);
  }
  if (std::uint64_t{width} * height > kMaxPixels) {
    return make_unexpected(
        FilterError::unsupported("JBIG2 pages of " + times(width, height) + " pixels"));
  }
  const std::uint64_t row_bytes = (std::uint64_t{width} + 7) / 8;
  if (std::uint64_t{height} * row_bytes > limit) {
    return make_unexpected(FilterError::output_limit(limit));
  }
  const std::uint64_t page_charge =
      std::uint64_t{height} * (std::uint64_t{width} + 4) + survey.segments + page_survey.segments;
  if (allowance < page_charge) return spent();
  allowance -= page_charge;

  BudgetAllocator alloc;
  alloc.base = {budget_alloc, budget_free, budget_realloc};
  alloc.remaining = std::min(allowance, kWorkingCap);
  const std::uint64_t before = alloc.remaining;
  Jbig2Image* page = nullptr;
  std::string message;
  {
    Decoder decoder(alloc);
    page = decoder.run(data, globals);
    if (page != nullptr && (page->width != width || page->height != height)) {
      const std::uint64_t pw = page->width, ph = page->height;
      allowance -= before - alloc.remaining;
      return size_mismatch(pw, ph);
    }
    if (page != nullptr) {
      out.resize(static_cast<std::size_t>(std::uint64_t{height} * row_bytes));
      const unsigned used = width % 8;
      const auto last_mask = static_cast<std::uint8_t>(used == 0 ? 0xFF : 0xFF << (8 - used));
      for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = page->data + std::size_t{y} * page->stride;
        std::uint8_t* dst = out.data() + std::size_t{y} * row_bytes;
        for (std::size_t i = 0; i < row_bytes; ++i) dst[i] = static_cast<std::uint8_t>(~src[i]);
        dst[row_bytes - 1] &= last_mask;
      }
    } else {
      message = decoder.message();
    }
  }
  const std::uint64_t allowance_before = allowance;
  allowance -= before - alloc.remaining;
  // Stopped by the working allowance when that was all there was: the
  // operation has nothing left for further images.
  if (page == nullptr && alloc.exhausted && allowance_before < kWorkingCap) allowance = 0;
  if (page != nullptr) return out;
  if (allowance == 0) return make_unexpected(FilterError::budget_spent());
  return make_unexpected(FilterError::corrupt(kFilter, message));
}

}  // namespace pdfdrell::filters
