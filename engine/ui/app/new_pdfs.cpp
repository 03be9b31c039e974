#include "engine/ui/app/new_pdfs.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/base/utf8.h"

namespace pdfdrell::ui::app {
namespace fs = std::filesystem;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string converted_pdf_name(std::string_view input_name) {
  const auto dot = input_name.rfind('.');
  return std::string(dot == std::string_view::npos ? input_name : input_name.substr(0, dot)) + ".pdf";
}

std::string images_pdf_name(const std::vector<std::string>& image_names) {
  if (image_names.size() == 1) return converted_pdf_name(image_names.front());
  return "Images.pdf";
}

bool combine_accepts_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 15) return false;
  std::string e(ext);
  for (char& c : e) c = lower(c);
  static constexpr std::string_view kAccepted[] = {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif",
                                                   "bmp", "jp2", "j2k", "jpx",  "pcx", "txt", "text"};
  return std::find(std::begin(kAccepted), std::end(kAccepted), e) != std::end(kAccepted);
}

bool natural_less(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      // Compare the runs by value: skip leading zeros, then longer is larger.
      std::size_t ai = i, bj = j;
      while (ai < a.size() && a[ai] == '0') ++ai;
      while (bj < b.size() && b[bj] == '0') ++bj;
      std::size_t ae = ai, be = bj;
      while (ae < a.size() && digit(a[ae])) ++ae;
      while (be < b.size() && digit(b[be])) ++be;
      if (ae - ai != be - bj) return ae - ai < be - bj;
      const int c = a.substr(ai, ae - ai).compare(b.substr(bj, be - bj));
      if (c != 0) return c < 0;
      i = ae;
      j = be;
      continue;
    }
    const char x = lower(a[i]), y = lower(b[j]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal without case: a fixed order all the same
}

FolderFiles combine_folder_files(const fs::path& folder, bool subfolders) {
  FolderFiles found;
  std::vector<std::pair<fs::path, int>> stack = {{folder, 0}};
  while (!stack.empty() && !found.cut) {
    auto [dir, depth] = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) continue;  // a folder that cannot be read is skipped
    for (const fs::directory_entry& entry : it) {
      const std::string name = entry.path().filename().string();
      if (name == "." || name == "..") continue;
      std::error_code kind_ec;
      if (entry.is_directory(kind_ec) && !entry.is_symlink(kind_ec)) {
        if (subfolders && !name.starts_with('.') && depth < kMaxFolderDepth) stack.emplace_back(entry.path(), depth + 1);
        continue;
      }
      if (!combine_accepts_name(name)) continue;
      std::error_code file_ec;
      const auto status = fs::status(entry.path(), file_ec);  // links followed
      if (file_ec || !fs::exists(status) || fs::is_directory(status)) continue;
      if (found.paths.size() >= kMaxFolderFiles) {
        found.cut = true;
        break;
      }
      found.paths.push_back(entry.path());
    }
  }
  std::sort(found.paths.begin(), found.paths.end(), [](const fs::path& x, const fs::path& y) {
    return natural_less(x.string(), y.string());
  });
  return found;
}

std::string folder_display_name(const fs::path& folder) {
  fs::path p = folder;
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  if (p.has_filename()) return lossy_utf8(p.filename().native());
  return lossy_utf8(folder.native());
}

}  // namespace pdfdrell::ui::app

// ---- the application object's side ----

#include "engine/engine/features.h"
#include "engine/engine/picture_decode.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/small_helpers.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {

namespace {

void show_create_failure(AppState& app, const std::string& error) {
  const std::pair<std::string_view, std::string> values[] = {{"e", error}};
  app.show_notice_fmt("Couldn't create a PDF: {e}", values);
}

}  // namespace

std::optional<std::string> AppState::add_new_document(std::string name, NewDocumentResult result) {
  if (!result) return result.error();
  auto opened = open_session_guarded(open_settings(), name, std::nullopt, *result, std::nullopt);
  if (!opened) return opened.error().text();
  // A made document has never been saved: closing it asks first.
  opened->mark_unsaved();
  add_opened_document(std::move(*opened), std::nullopt, true);
  const std::uint64_t id = tabs_.back().document_id;
  if (engine_.find(id) == nullptr) return std::string("the new document could not be opened");
  if (full_screen_) tabs_.back().save_view_and_reset();
  set_active_tab(tabs_.size() - 1);
  return std::nullopt;
}

std::optional<std::string> AppState::open_converted_pdf(std::string_view input_name, NewDocumentResult result) {
  return add_new_document(converted_pdf_name(input_name), std::move(result));
}

AppState::NewDocumentResult AppState::pdf_from_images(const std::vector<ImageInput>& images) {
  // Each image becomes a one-page PDF; several are gathered in a scratch
  // session that is dropped again, so the new document starts with no history.
  std::vector<engine::SharedBytes> pdfs;
  for (const auto& [name, bytes] : images) {
    auto shared = std::make_shared<const ByteVector>(bytes);
    if (engine::detect_input_kind(name, *shared) != engine::InputKind::Image) {
      return make_unexpected("“" + name + "” is not an image");
    }
    auto made = engine_.create_from_file(name, shared, true);
    if (!made) return make_unexpected(made.error().text());
    pdfs.push_back(made->bytes);
  }
  if (pdfs.size() == 1) return pdfs.front();
  auto scratch = engine_.open_bytes("Images.pdf", std::nullopt, pdfs.front(), std::nullopt);
  if (!scratch) return make_unexpected(scratch.error().text());
  std::vector<engine::EditOp> inserts;
  for (std::size_t i = 1; i < pdfs.size(); ++i) {
    inserts.emplace_back(engine::ops::InsertPagesFromFile{images[i].first, std::nullopt, pdfs[i], i, false});
  }
  NewDocumentResult out = make_unexpected(std::string());
  auto applied = engine_.apply_batch(*scratch, engine::make_batch("Create PDF", std::move(inserts)));
  if (!applied) {
    out = make_unexpected(applied.error().text());
  } else if (auto bytes = engine_.document_bytes(*scratch)) {
    out = *bytes;
  } else {
    out = make_unexpected(bytes.error().text());
  }
  engine_.close(*scratch);
  return out;
}

void AppState::create_pdf_from_images(std::vector<ImageInput> images) {
  if (images.empty()) return;
  std::vector<std::string> names;
  for (const auto& image : images) names.push_back(image.first);
  if (auto error = add_new_document(images_pdf_name(names), pdf_from_images(images))) {
    show_create_failure(*this, *error);
  }
}

std::optional<std::string> AppState::create_pdf_from_image_files(std::span<const std::string> paths) {
  std::vector<ImageInput> images;
  for (const std::string& path : paths) {
    auto read = read_regular_file(path);
    if (!read) {
      return i18n::fill_placeholders(i18n::tr("Couldn't read {path}: {e}"), {{"path", path}, {"e", read.error()}});
    }
    const fs::path p(path);
    images.emplace_back(p.has_filename() ? lossy_utf8(p.filename().native()) : path, std::move(*read));
  }
  create_pdf_from_images(std::move(images));
  return std::nullopt;
}

std::optional<ClipboardContent> AppState::read_clipboard_for_pdf() {
  if (ui_context_ == nullptr) return std::nullopt;
  if (auto text = ui_context_->read_clipboard_text(); text && !text->empty()) return ClipboardContent{*text};
  return std::nullopt;
}

void AppState::create_pdf_from_clipboard() {
  std::optional<ClipboardContent> content = read_clipboard_for_pdf();
  if (!content) {
    show_notice("The clipboard has no image or text");
    return;
  }
  NewDocumentResult made = make_unexpected(std::string());
  std::string name;
  if (const auto* text = std::get_if<std::string>(&*content)) {
    name = "Clipboard.txt";
    auto created = engine_.create_from_file(name, std::make_shared<const ByteVector>(text->begin(), text->end()), true);
    if (created) {
      made = created->bytes;
    } else {
      made = make_unexpected(created.error().text());
    }
  } else {
    const PasteImage& image = std::get<PasteImage>(*content);
    name = "Clipboard.png";
    auto pixels = checked_paste_image(image);
    if (!pixels) {
      made = make_unexpected(pixels.error());
    } else if (auto png = engine::encode_png(*pixels, image.width, image.height)) {
      made = pdf_from_images({ImageInput{name, std::move(*png)}});
    } else {
      made = make_unexpected(png.error().text());
    }
  }
  if (auto error = open_converted_pdf(name, std::move(made))) show_create_failure(*this, *error);
}

void AppState::add_combine_undo_entry() {
  combine_undo_.push_back(combine_list_);
  if (combine_undo_.size() > kMaxCombineUndo) combine_undo_.erase(combine_undo_.begin());
  combine_redo_.clear();
}

void AppState::undo_combine_change(bool undo) {
  if (combine_change_in_progress_) return;
  auto& from = undo ? combine_undo_ : combine_redo_;
  auto& to = undo ? combine_redo_ : combine_undo_;
  if (from.empty()) return;
  CombineListState taken = std::move(from.back());
  from.pop_back();
  to.push_back(combine_list_);
  combine_list_ = std::move(taken);
  ++combine_revision_;
  if (ui_context_ != nullptr) ui_context_->request_repaint();
}

void AppState::add_folder_to_combine(const fs::path& folder, bool subfolders) {
  FolderFiles files = combine_folder_files(folder, subfolders);
  const std::string name = folder_display_name(folder);
  if (files.paths.empty()) {
    const std::pair<std::string_view, std::string> values[] = {{"folder", name}};
    show_notice_fmt("No PDFs, images or text files found in {folder}", values);
    combine_tab_.exists = true;
    combine_tab_.shown = true;
    active_tab_.reset();
    return;
  }
  add_combine_undo_entry();
  combine_input_files_.clear();
  for (const fs::path& p : files.paths) {
    combine_input_files_.push_back(p.string());
    combine_list_.files.push_back(p.string());
    combine_list_.page_ranges.emplace_back();
  }
  ++combine_revision_;
  combine_tab_.exists = true;
  if (files.cut) {
    const std::pair<std::string_view, std::string> values[] = {{"n", std::to_string(kMaxFolderFiles)},
                                                               {"folder", name}};
    show_notice_fmt("Added the first {n} files in {folder}", values);
  }
}

}  // namespace pdfdrell::ui::app
