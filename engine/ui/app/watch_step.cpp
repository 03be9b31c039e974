// The frame's file-watch step: tell the watcher which files the tabs were
// read from, take its reports, and reload a clean document in place or flag
// a tab whose unsaved work a reload would throw away.
#include <algorithm>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

void AppState::record_stamp(std::uint64_t document_id, const std::optional<FileStamp>& stamp) {
  if (stamp) {
    file_watch_.seen_stamps[document_id] = *stamp;
    file_watch_.recorded_stamps[document_id] = *stamp;
  }
  ++file_watch_.generations[document_id];
}

void AppState::watch_open_files() {
  FileWatchState& watch = file_watch_;
  const auto tab_of = [&](std::uint64_t document_id) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
      if (tabs_[i].document_id == document_id) return i;
    }
    return std::nullopt;
  };

  // 1. An explicit reload.
  if (const auto request = std::exchange(watch.reload_request, std::nullopt)) {
    const auto tab = tab_of(*request);
    const engine::Session* session = engine_.find(*request);
    if (tab && session != nullptr && session->path()) {
      const std::string path = *session->path();
      const std::optional<FileStamp> stamp = file_stamp(path);
      auto read = read_regular_file(path);
      if (!read) {
        show_notice_fmt("Couldn't read {name}: {e}",
                        std::initializer_list<std::pair<std::string_view, std::string>>{
                            {"name", session->display_name()}, {"e", read.error()}});
      } else {
        record_stamp(*request, stamp);
        reload_tab_from_bytes(*tab, std::make_shared<const ByteVector>(std::move(*read)));
      }
    }
  }

  // 2. The list to watch.
  std::vector<WatchEntry> entries;
  if (reload_changed_files_) {
    for (const DocTab& tab : tabs_) {
      const engine::Session* session = engine_.find(tab.document_id);
      if (session == nullptr || !session->path()) continue;
      WatchEntry entry{*session->path(), std::nullopt, tab.document_id, 0};
      if (auto seen = watch.seen_stamps.find(tab.document_id); seen != watch.seen_stamps.end()) {
        entry.stamp = seen->second;
      }
      if (auto gen = watch.generations.find(tab.document_id); gen != watch.generations.end()) {
        entry.generation = gen->second;
      }
      entries.push_back(std::move(entry));
    }
  }
  if (entries != watch.last_sent) {
    // 3. Only documents with a tab keep their stamps and generations.
    const auto prune = [&](auto& map) {
      std::erase_if(map, [&](const auto& item) { return !tab_of(item.first); });
    };
    prune(watch.seen_stamps);
    prune(watch.recorded_stamps);
    prune(watch.generations);
    // 4. Hand the list over.
    bool handed = false;
    if (inline_work_) {
      watch.inline_list.replace(entries);
      handed = true;
    } else if (!watch.watcher) {
      if (!entries.empty() && ui_context_ != nullptr) {
        watch.watcher = FileWatcher::start(watch.inbox, ui_context_->repaint_signal());
        if (watch.watcher) handed = watch.watcher->send(entries);
      }
    } else if (watch.watcher->send(entries)) {
      handed = true;
    } else {
      watch.watcher.reset();
    }
    if (handed) watch.last_sent = std::move(entries);
  }

  // 5. The reports.
  if (inline_work_) watch.inbox->push(watch.inline_list.poll());
  std::vector<FileChangeEvent> reports = watch.inbox->take_all();

  // 6. A report held back while a prompt covered the active tab.
  if (!prompt_open() && watch.held_back) {
    FileChangeEvent held = std::move(*watch.held_back);
    watch.held_back.reset();
    const bool superseded = std::any_of(reports.begin(), reports.end(), [&](const FileChangeEvent& r) {
      return r.document_id == held.document_id;
    });
    if (reload_changed_files_ && !superseded) reports.insert(reports.begin(), std::move(held));
  }

  // 7. Each report.
  for (FileChangeEvent& report : reports) {
    const auto tab = tab_of(report.document_id);
    if (!tab) continue;
    if (prompt_open() && active_tab_ == *tab) {
      watch.held_back = std::move(report);
      continue;
    }
    const engine::Session* session = engine_.find(report.document_id);
    if (session == nullptr || session->path() != report.path) continue;
    const auto gen = watch.generations.find(report.document_id);
    const std::uint64_t current = gen != watch.generations.end() ? gen->second : 0;
    if (report.generation != current) continue;  // answers an older list
    if (const auto seen = watch.seen_stamps.find(report.document_id);
        seen != watch.seen_stamps.end() && report.stamp && seen->second == *report.stamp) {
      continue;
    }
    const auto& held_bytes = session->bytes();
    if (held_bytes && report.bytes && *held_bytes == *report.bytes) {
      record_stamp(report.document_id, report.stamp);  // rewritten with the same bytes
      continue;
    }
    if (report.stamp) watch.seen_stamps[report.document_id] = *report.stamp;
    if (session->dirty() || tab_is_modified(*tab)) {
      tabs_[*tab].changed_on_disk = true;
    } else {
      reload_tab_from_bytes(*tab, std::move(report.bytes));
    }
  }
}

void AppState::reload_tab_from_bytes(std::size_t tab, std::shared_ptr<const ByteVector> bytes) {
  if (tab >= tabs_.size()) return;
  const std::uint64_t document_id = tabs_[tab].document_id;
  auto reloaded = engine_.reload(document_id, std::move(bytes));
  const engine::Session* session = engine_.find(document_id);
  if (!reloaded) {
    show_notice_fmt("Couldn't reload {name}: {e}",
                    std::initializer_list<std::pair<std::string_view, std::string>>{
                        {"name", session != nullptr ? session->display_name() : std::string()},
                        {"e", reloaded.error().text()}});
    return;
  }
  if (session == nullptr) return;
  renew_tab_from_session(tab);
}

}  // namespace pdfdrell::ui::app
