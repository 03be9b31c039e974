#include "engine/fonts/font_stream.h"

namespace pdfdrell::fonts {

std::optional<ByteVector> decode_font_stream(FontStreamContext& context, const cos::Stream& stream,
                                             std::uint64_t per_filter) {
  const std::uint64_t refused_before = context.budget.refused();
  auto bytes = context.budget.decode_stream_scaled(context.document, stream, per_filter);
  if (context.budget.refused() > refused_before) context.budget_refused = true;
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace pdfdrell::fonts
