// Inline images of content streams: BI, a dictionary, ID, raw data, EI. The
// data's length is not written down, so where it ends is settled by the page
// interpreter's reader when one is installed (interpreter_route.h) and by
// length and search rules of our own when it is not or cannot tell.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/cos/object.h"

namespace pdfdrell::content {

struct InlineImage {
  // Keys exactly as written (W, H, CS, BPC, F stay abbreviated), in order of
  // first appearance; a key written twice keeps its first place and the
  // later value.
  cos::Dictionary dictionary;
  // The raw, still encoded bytes; owned.
  ByteVector data;

  friend bool operator==(const InlineImage&, const InlineImage&) = default;
};

struct InlineImageRead {
  // Nothing when the dictionary could not be read.
  std::optional<InlineImage> image;
  // Where reading of the content goes on, normally just behind "EI".
  std::size_t end = 0;
  // True when our own rules settled the image's extent or an unreadable
  // dictionary was dropped.
  bool fallback = false;
};

// Reads the inline image whose "BI" begins at `begin`; `after_bi` is the
// offset just behind that keyword. Never fails.
InlineImageRead read_inline_image(ByteSpan buffer, std::size_t begin, std::size_t after_bi);

struct InlineImageEnd {
  std::size_t data_end;  // where the image's data ends
  std::size_t after_ei;  // just behind the "EI"
};

// The first "EI" at or after `from` that ends an image: at `from` itself,
// behind a white-space byte, or behind `terminator` (the end marker of the
// image's first filter, such as ">" or "~>"; empty for none), and followed by
// a white-space or delimiter byte or the end. A white-space byte in front of
// "EI" is not part of the data; a terminator is.
std::optional<InlineImageEnd> find_inline_image_end(ByteSpan buffer, std::size_t from,
                                                    std::string_view terminator = {});

}  // namespace pdfdrell::content
