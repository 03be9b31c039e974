#include "engine/engine/object_updates.h"

#include <utility>

#include "engine/cos/document/objects.h"

namespace pdfdrell::engine {

Expected<void, cos::CosError> update_object(cos::Document& document, std::uint32_t number,
                                            std::uint16_t generation, cos::Object value) {
  if (!document.has_object(number, generation))
    return make_unexpected(cos::CosError::missing_object(number));
  if (const auto header = document.actual_generation(number, generation)) {
    cos::Object detached = cos::detach_stream_data(document.file_bytes.get(), std::move(value));
    // The table entry takes the listed generation the references use; the
    // hint stays, as this number is already known to the document.
    const std::uint32_t hint = document.next_number_hint;
    document.store_entry(number, cos::ObjectEntry::mismatched(
                                     generation, *header, cos::make_shared_object(std::move(detached))));
    document.next_number_hint = hint;
    return {};
  }
  document.set_object(number, generation, std::move(value));
  return {};
}

std::uint32_t add_new_object(cos::Document& document, cos::Object value) {
  const std::uint32_t number = document.next_object_number();
  document.set_object(number, 0, std::move(value));
  return number;
}

Expected<void, cos::CosError> strip_private_marks(cos::Document& document, std::uint32_t number,
                                                  std::uint16_t generation) {
  cos::Object copy;
  {
    const cos::SharedObject loaded = cos::load_object_or_null(document, number, generation);
    if (loaded) copy = *loaded;
  }
  cos::Dictionary* dictionary = copy.any_dictionary();
  if (!dictionary) return make_unexpected(cos::CosError::not_dictionary({number, generation}));
  dictionary->remove("PDAdded");
  dictionary->remove("PDMark");
  return update_object(document, number, generation, std::move(copy));
}

}  // namespace pdfdrell::engine
