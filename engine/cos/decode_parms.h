// A stream's decode parameters read through its document: parameter values
// given as indirect references are loaded, so that the filter chain (which
// reads values as they stand) sees them, and the CCITT fax parameters of a
// stream.
#pragma once

#include <optional>

#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::cos {

// A stream to decode: the caller's own (borrowed) when nothing needed
// resolving, else an owned copy that shares the data buffer.
class DecodingStream {
 public:
  static DecodingStream borrowed(const Stream& stream) noexcept { return DecodingStream(&stream); }
  static DecodingStream owned(Stream stream) {
    DecodingStream s(nullptr);
    s.owned_ = std::move(stream);
    return s;
  }

  const Stream& get() const noexcept { return owned_ ? *owned_ : *borrowed_; }
  const Stream& operator*() const noexcept { return get(); }
  const Stream* operator->() const noexcept { return &get(); }
  bool is_owned() const noexcept { return owned_.has_value(); }

 private:
  explicit DecodingStream(const Stream* borrowed) noexcept : borrowed_(borrowed) {}

  const Stream* borrowed_;
  std::optional<Stream> owned_;
};

// The parameters of a stream whose last filter is CCITTFaxDecode, each value
// loaded through the document; nothing for other streams and for a /Filter
// of the wrong form.
std::optional<FaxParams> read_decode_parms(const Document& document, const Stream& stream);

// A copy of the parameter dictionary of the last filter that is not Crypt;
// empty when there is none.
Dictionary last_filter_parms(const Document& document, const Dictionary& stream_dict);

// The stream with /DecodeParms made direct: references loaded, each
// parameter dictionary reduced to the keys the decoders read (a
// /JBIG2Globals reference kept as it is). The stream itself when no
// reference was met; the copy keeps the whole dictionary.
DecodingStream resolve_decode_parms(const Document& document, const Stream& stream);

// Like resolve_decode_parms, but a copy's dictionary holds only /Filter and
// /DecodeParms: what decoding reads.
DecodingStream stream_for_decoding(const Document& document, const Stream& stream);

}  // namespace pdfdrell::cos
