// Decoding the samples of image streams, JBIG2 and CCITT fax included, within
// an allowance of image work that belongs to one operation. Operations that
// look at pixels (recompressing images, redacting them, comparing pages) make
// one ImageBudget and pass it to every decode, so a document full of small
// streams that inflate to huge images cannot make them run without bound.
// DCT and JPX data are not decoded here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::cos {

// At most this much of decoded JBIG2 globals is kept per document.
inline constexpr std::uint64_t kJbig2GlobalsCacheBytes = 67108864;
// The output limit of one JBIG2 globals stream.
inline constexpr std::uint64_t kJbig2GlobalsLimit = 33554432;

// The image work one operation may still do, and how many decodes it
// refused for want of it (reported as skipped images).
struct ImageBudget {
  std::uint64_t remaining = 0;
  std::uint64_t refused = 0;
};

// A handful of the texts of Decode errors made here.
inline constexpr std::string_view kJbig2SizeError = "a JBIG2 image's /Width or /Height isn't a size";
inline constexpr std::string_view kFaxWidthError = "a fax image's /Columns aren't its /Width";

// Decoded bytes whose image data also spent the budget: the decodes charge
// their input and output, and charge_image_data the pixels.
Expected<ByteVector, CosError> decode_image_data(ImageBudget& budget, const Document& document,
                                                 const Stream& stream, std::uint64_t limit);
// A stream of general filters only (soft masks, stencil masks), charged alike.
Expected<ByteVector, CosError> decode_stream_resolved(ImageBudget& budget,
                                                      const Document& document,
                                                      const Stream& stream, std::uint64_t limit);
// The whole chain over the raw bytes, leniently, charged to the budget.
Expected<ByteVector, CosError> decode_stream_charged(const Stream& stream, std::uint64_t limit,
                                                     ImageBudget& budget);
// Charges the pixels of decoded image data: the smaller of its bits and
// /Width × /Height. The bytes are dropped when that does not fit.
Expected<ByteVector, CosError> charge_image_data(ImageBudget& budget, const Stream& stream,
                                                 ByteVector bytes);

using SharedBytes = std::shared_ptr<const ByteVector>;

// The decoded /JBIG2Globals of the stream's last filter; nothing when it has
// none. Decoded once per document and shared by the images that name it.
Expected<std::optional<SharedBytes>, CosError> jbig2_globals(const Document& document,
                                                             const Stream& stream,
                                                             ImageBudget& budget);

// The stream's bytes with the first `count` steps of `chain` undone: the raw
// bytes themselves (borrowed) for a count of 0.
class PrefixBytes {
 public:
  static PrefixBytes borrow(ByteSpan bytes) {
    PrefixBytes p;
    p.borrowed_ = bytes;
    return p;
  }
  static PrefixBytes own(ByteVector bytes) {
    PrefixBytes p;
    p.owned_.emplace(std::move(bytes));
    return p;
  }

  ByteSpan bytes() const noexcept { return owned_ ? ByteSpan(*owned_) : borrowed_; }

 private:
  PrefixBytes() = default;
  std::optional<ByteVector> owned_;
  ByteSpan borrowed_;
};
Expected<PrefixBytes, CosError> decode_filter_prefix(const Stream& stream, std::uint64_t limit,
                                                     const FilterChainSpecs& chain,
                                                     std::size_t count, ImageBudget& budget);

}  // namespace pdfdrell::cos
