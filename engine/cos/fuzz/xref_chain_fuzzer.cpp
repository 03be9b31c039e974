// Feeds arbitrary bytes to the cross-reference chain reader as a whole file,
// then looks up what the index lists and reads the objects it points at.
// Every input must end in an index or an error, within the readers' limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cos/document/xref_chain.h"
#include "engine/cos/indirect_object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell::cos;
  const pdfdrell::ByteSpan file(data, size);
  const std::string_view text = pdfdrell::as_chars(file.first(std::min<std::size_t>(size, 1024)));
  const std::size_t header = text.find("%PDF-");
  const XrefReaderState state{file, header == std::string_view::npos ? 0 : header, 1 << 20};
  std::vector<std::string> warnings;
  auto chain = read_xref_chain(state, warnings);
  if (!chain) return 0;
  const auto numbers = xref_object_numbers(chain->index, file);
  std::size_t read = 0;
  for (std::uint32_t n : numbers) {
    const XrefEntry entry = xref_lookup(chain->index, n, file);
    if (entry.is_in_file() && read++ < 64) {
      (void)object_header_at(file, n, entry.offset);
      (void)read_indirect_object(file, nullptr, entry.offset);
    }
  }
  for (std::uint32_t n = 0; n < 32; ++n) (void)xref_lookup(chain->index, n, file);
  return 0;
}
