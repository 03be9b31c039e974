// The application object's start: its services and the defaults other parts
// rely on. Nothing is shown and no window exists yet.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/utf8.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/persisted_lists.h"

namespace pdfdrell::ui::app {
namespace {

std::optional<std::string> unicode_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// "Quib Rado" under the local application-data folder, or under the home folder.
std::optional<std::filesystem::path> product_folder() {
  if (auto data = unicode_variable("XDG_DATA_HOME"); data && !data->empty()) {
    return std::filesystem::path(*data) / "Quib Rado";
  }
  if (auto home = unicode_variable("HOME"); home && !home->empty()) {
    return std::filesystem::path(*home) / ".local" / "share" / "Quib Rado";
  }
  return std::nullopt;
}

std::vector<PrivateDocumentEntry> load_private_documents() {
  const auto folder = product_folder();
  if (!folder) return {};
  // The file is small and written by this program; a broken one reads as empty.
  auto read = read_regular_file(*folder / "private-documents.json", std::uint64_t{16} << 20);
  if (!read) return {};
  return read_private_document_entries(std::string_view(as_chars(*read).data(), read->size()));
}

}  // namespace

std::unique_ptr<AppState> AppState::start_services() {
  auto app = std::make_unique<AppState>();
  for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
    if (auto author = unicode_variable(name); author && !author->empty()) {
      app->default_author_ = std::move(*author);
      break;
    }
  }
  app->language_preference_ = "auto";
  app->version_text_ = unicode_variable("PDFDRELL_PRETEND_VERSION").value_or("0.21.1");
  app->signing_server_override_ = unicode_variable("QUIBSIGN_SERVER").value_or("");
  app->private_documents_ = load_private_documents();
  return app;
}

}  // namespace pdfdrell::ui::app
