// The short texts users and links give the engine: file specifications, date
// formats, link fragments. The first byte chooses the parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/engine/dates.h"
#include "engine/engine/file_link.h"
#include "engine/engine/open_parameters.h"
#include "engine/engine/undrawable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
      (void)engine::resolve_file_specification(text, std::string_view("C:\\docs\\a.pdf"));
      (void)engine::resolve_file_specification(text, std::nullopt);
      break;
    case 1:
      if (auto pattern = engine::parse_date_format(text)) {
        (void)engine::format_date(engine::local_date_time(1767603907, 0), *pattern,
                                  engine::date_languages().front());
      }
      break;
    case 2:
      (void)engine::parse_open_parameters(text);
      break;
    default:
      (void)engine::quoted_text(text);
      (void)engine::unencodable_characters(text);
      break;
  }
  return 0;
}
