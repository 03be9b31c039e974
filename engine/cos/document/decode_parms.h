// Stream parameters that may be indirect: /DecodeParms made direct through
// the document before the filter chain is read (which takes values as they
// stand), the parameters of the last filter, and CCITT fax parameters.
#pragma once

#include <optional>
#include <utility>

#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::cos {

// A stream to decode: the caller's own (borrowed, nothing copied) when its
// parameters needed no loading, else an owned copy sharing the data buffer.
class DecodableStream {
 public:
  static DecodableStream borrow(const Stream& stream) {
    DecodableStream out;
    out.borrowed_ = &stream;
    return out;
  }
  static DecodableStream own(Stream stream) {
    DecodableStream out;
    out.owned_.emplace(std::move(stream));
    return out;
  }

  const Stream& operator*() const noexcept { return owned_ ? *owned_ : *borrowed_; }
  const Stream* operator->() const noexcept { return &**this; }
  // False when this is the caller's stream itself.
  bool is_copy() const noexcept { return owned_.has_value(); }

 private:
  DecodableStream() = default;
  const Stream* borrowed_ = nullptr;
  std::optional<Stream> owned_;
};

// /DecodeParms with every indirect value loaded, each parameter dictionary
// reduced to the keys the decoders read (and a /JBIG2Globals reference). The
// stream's own /DecodeParms value when no reference was met; nothing when it
// has none.
std::optional<Object> direct_decode_parms(const Document& document, const Dictionary& dictionary);

// The stream with /DecodeParms made direct; the whole dictionary is kept.
DecodableStream resolve_decode_parms(const Document& document, const Stream& stream);
// The same, but a copy's dictionary holds only /Filter and /DecodeParms.
DecodableStream stream_for_decoding(const Document& document, const Stream& stream);

// A copy of the parameter dictionary of the last filter that is not Crypt,
// loaded through the document; empty when there is none.
Dictionary last_filter_parms(const Document& document, const Dictionary& stream_dictionary);

// The CCITT parameters of a stream whose last filter is CCITTFaxDecode, each
// value loaded first; nothing for any other stream.
std::optional<FaxParams> read_decode_parms(const Document& document, const Stream& stream);

}  // namespace pdfdrell::cos
