// Hostile pictures given for signatures: every input must decode within the
// limits or be refused, never crash or run away.
#include <cstddef>
#include <cstdint>

#include "engine/engine/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell;
  auto picture = engine::decode_picture(ByteSpan(data, size));
  if (picture) {
    (void)engine::knock_out_white(*picture, 245, 10);
    (void)engine::prepare_signature_image(*picture, 245, 35);
  }
  return 0;
}
