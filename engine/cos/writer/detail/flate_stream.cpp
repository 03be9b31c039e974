#include "engine/cos/writer/detail/flate_stream.h"

#include "engine/cos/names.h"
#include "engine/filters/flate.h"

namespace pdfdrell::cos::writer_detail {

Stream flate_stream(Dictionary dict, ByteSpan bytes) {
  dict.set(names::Filter, Object(names::FlateDecode));
  dict.remove(names::DecodeParms);
  return Stream::make(std::move(dict), filters::flate_encode(bytes));
}

}  // namespace pdfdrell::cos::writer_detail
