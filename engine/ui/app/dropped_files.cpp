#include "engine/ui/app/dropped_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "engine/crypt/security_handler.h"
#include "engine/engine/picture_limits.h"
#include "engine/engine/session.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/pickers.h"

namespace pdfdrell::ui::app {

bool allows_assembling(const engine::Session& session) {
  const auto permissions = session.permissions();
  if (!permissions) return true;
  const std::uint32_t needed =
      permissions->revision <= 2 ? crypt::kPermissionModify : crypt::kPermissionAssemble;
  return permissions->allows(needed);
}

Expected<ByteVector, std::string> read_file_prefix(const std::filesystem::path& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return make_unexpected(std::string(std::strerror(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return make_unexpected(std::string(std::strerror(errno)));
  if (!S_ISREG(info.st_mode)) return make_unexpected(std::string("not a regular file"));
  const std::uint64_t size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
  ByteVector bytes(static_cast<std::size_t>(std::min(size, limit)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_unexpected(std::string(std::strerror(errno)));
    if (n == 0) break;  // shrank while being read
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

bool looks_like_pdf(ByteSpan bytes) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 1024));
  return head.find("%PDF-") != std::string_view::npos;
}

namespace {

std::string display_name_of(const std::string& path) { return dropped_file_display_name(path); }

}  // namespace

bool AppState::drop_on_document_allowed(const DocTab& tab) const {
  const engine::Session* session = engine_.find(tab.document_id);
  return session != nullptr && session->document() != nullptr && allows_assembling(*session);
}

void AppState::take_signature_drop(const std::string& path) {
  const bool photo = signature_dialog_.waiting == SignaturePictureWait::Photo;
  // One byte over the limit, so that the decoder tells an oversized file by its size.
  auto bytes = read_file_prefix(path, engine::kMaxPictureBytes + 1);
  std::optional<engine::DecodedPicture> picture;
  std::string error;
  if (!bytes) {
    error = photo ? engine::PhotoError::read_failed(bytes.error()).text()
                  : engine::SignatureImageError::read_failed(bytes.error()).text();
  } else {
    auto decoded = engine::decode_picture(*bytes);
    if (decoded) {
      picture = std::move(*decoded);
    } else {
      error = photo ? engine::PhotoError::from_signature_image(decoded.error()).text() : decoded.error().text();
    }
  }
  if (!picture) {
    signature_dialog_.error_line = std::move(error);
    return;
  }
  if (photo) {
    use_signature_photo(std::move(*picture));
  } else {
    import_signature_image(std::move(*picture));
  }
}

void AppState::handle_dropped_files(std::vector<std::string> paths, std::optional<std::array<float, 2>> point,
                                    double now) {
  if (paths.empty()) return;
  in_use_ = true;
  // 1. A picture for the signature dialog; the other files are ignored.
  if (signature_dialog_.open && signature_dialog_.waiting != SignaturePictureWait::None) {
    take_signature_drop(paths.front());
    return;
  }
  // 2. and 3. Pages for the active document.
  DocTab* tab = active_doc_tab();
  const bool modal = open_dialog_.has_value() || prompt_open();
  if (tab != nullptr && !modal) {
    const bool in_page_area = point && !tab->view_rect.empty() && (*point)[0] >= tab->view_rect.x0 &&
                              (*point)[0] < tab->view_rect.x1 && (*point)[1] >= tab->view_rect.y0 &&
                              (*point)[1] < tab->view_rect.y1;
    if ((in_page_area || tab->organize_view) && drop_on_document_allowed(*tab)) {
      PendingDrop drop;
      drop.document_id = tab->document_id;
      drop.on_page_view = !tab->organize_view;
      drop.deadline = now + kDropWaitSeconds;
      for (std::string& path : paths) {
        drop.files.push_back({display_name_of(path), std::move(path), nullptr});
      }
      pending_drop_ = std::move(drop);
      if (ui_context_ != nullptr) ui_context_->request_repaint();
      return;
    }
  }
  // 4. Files for the Combine view of the home page.
  if (tab == nullptr && combine_tab_.shown) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
      std::error_code ec;
      // A link to a folder is not followed.
      if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::directory) {
        add_folder_to_combine(path, false);
      } else {
        files.push_back(path);
      }
    }
    if (!files.empty()) add_files_to_combine(std::move(files));
    return;
  }
  // 5. Documents to open.
  for (const std::string& path : paths) open_file_with_fragment(path, std::nullopt, {});
}

void AppState::add_files_to_combine(std::vector<std::string> files) {
  std::vector<std::string> taken, refused;
  for (std::string& file : files) {
    std::string extension = std::filesystem::path(file).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::string_view kTaken[] = {".pdf", ".png", ".jpg", ".jpeg", ".tif", ".tiff",
                                                  ".bmp", ".gif", ".txt", ".md"};
    if (std::find(std::begin(kTaken), std::end(kTaken), extension) != std::end(kTaken)) {
      taken.push_back(std::move(file));
    } else {
      refused.push_back(display_name_of(file));
    }
  }
  combine_input_files_.insert(combine_input_files_.end(), taken.begin(), taken.end());
  if (!refused.empty()) {
    std::string names;
    for (const std::string& name : refused) names += (names.empty() ? "" : ", ") + name;
    const std::pair<std::string_view, std::string> values[] = {{"names", names}};
    show_notice_fmt("Not added: {names}. Combine takes PDFs, images and text files.", values);
  }
}

void AppState::apply_pending_drop(double now) {
  if (!pending_drop_) return;
  const DocTab* tab = active_doc_tab();
  const bool modal = open_dialog_.has_value() || prompt_open();
  bool applies = tab != nullptr && !modal && tab->document_id == pending_drop_->document_id &&
                 tab->organize_view != pending_drop_->on_page_view && drop_on_document_allowed(*tab);
  if (!applies) {
    pending_drop_.reset();
    show_notice("The document changed while you were choosing a file, so nothing was changed.");
    return;
  }
  const std::optional<std::uint64_t> reported =
      pending_drop_->on_page_view ? tab->drop_positions.view : tab->drop_positions.grid;
  if (!reported && now < pending_drop_->deadline) {
    if (ui_context_ != nullptr) ui_context_->request_repaint_after(std::chrono::milliseconds(50));
    return;
  }
  PendingDrop drop = std::move(*pending_drop_);
  pending_drop_.reset();
  tabs_[*active_tab_].drop_positions.last = reported;
  insert_dropped_files(std::move(drop.files), drop.document_id, reported);
}

void AppState::insert_dropped_files(std::vector<DroppedItem> files, std::uint64_t document_id,
                                    std::optional<std::uint64_t> position) {
  engine::Session* session = engine_.find(document_id);
  if (session == nullptr) return;
  const std::uint64_t before = session->page_count();
  std::uint64_t at = position.value_or(before);
  if (const DocTab* tab = active_doc_tab(); !position && tab && tab->insert_position) at = *tab->insert_position;
  at = std::min(at, before);

  std::vector<engine::EditOp> ops;
  for (DroppedItem& item : files) {
    std::shared_ptr<const ByteVector> bytes = item.bytes;
    if (!bytes && item.path) {
      auto read = read_regular_file(*item.path, kMaxInputBytes);
      if (!read) {
        const std::pair<std::string_view, std::string> values[] = {{"name", item.name}, {"e", read.error()}};
        show_notice_fmt("Couldn't read {name}: {e}", values);
        continue;
      }
      bytes = std::make_shared<const ByteVector>(std::move(*read));
    }
    if (!bytes || !looks_like_pdf(*bytes)) {
      const std::pair<std::string_view, std::string> values[] = {{"name", item.name}, {"e", "not a PDF file"}};
      show_notice_fmt("Couldn't read {name}: {e}", values);
      continue;
    }
    ops.emplace_back(engine::ops::InsertPagesFromFile{item.name, std::nullopt, std::move(bytes), at, false});
  }
  if (ops.empty()) return;
  // Inserted last first, each at the same place, the files keep their order.
  std::reverse(ops.begin(), ops.end());
  const engine::EditOp op = ops.size() == 1 ? std::move(ops.front())
                                            : engine::EditOp(engine::ops::Batch{"Insert pages", std::move(ops)});
  if (!apply_edit(document_id, op)) return;
  session = engine_.find(document_id);
  if (session == nullptr) return;
  const std::uint64_t inserted = session->page_count() > before ? session->page_count() - before : 0;
  for (DocTab& tab : tabs_) {
    if (tab.document_id != document_id || &tab != active_doc_tab()) continue;
    tab.page_selection.clear();
    for (std::uint64_t i = 0; i < inserted; ++i) tab.page_selection.insert(at + i);
    if (inserted > 0) tab.selection_anchor = at;
  }
}

}  // namespace pdfdrell::ui::app
