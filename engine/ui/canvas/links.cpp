#include "engine/ui/canvas/links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/ui/panes/doc_tab.h"

extern char** environ;

namespace pdfdrell::ui::canvas {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool link_address_allowed(std::string_view address) {
  if (address.empty() || address.front() == '-') return false;
  for (char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return starts_with_ignoring_case(address, "http://") ||
         starts_with_ignoring_case(address, "https://") ||
         starts_with_ignoring_case(address, "mailto:");
}

Expected<void, std::string> open_address_externally(std::string_view address) {
  if (!link_address_allowed(address)) {
    return make_unexpected(std::string("only web and e-mail addresses can be opened"));
  }
  std::string program = "xdg-open";
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
  if (failed != 0) return make_unexpected(std::string("xdg-open could not start: ") + std::strerror(failed));
  // Reap the child without holding up the window.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

std::optional<LinkOther> dispatch_link_action(LinkHost& host, panes::DocTab& tab, LinkAction action) {
  if (auto* go = std::get_if<LinkGoTo>(&action)) {
    if (auto pages = host.document_pages(tab.document_id)) tab.go_to_destination(go->page, go->view, *pages);
    return std::nullopt;
  }
  if (auto* uri = std::get_if<LinkUri>(&action)) {
    host.request_open_link(std::move(uri->address));
    return std::nullopt;
  }
  if (auto* layers = std::get_if<LinkSetLayerStates>(&action)) {
    if (host.set_layer_states(tab.document_id, *layers)) tab.invalidate_caches();
    return std::nullopt;
  }
  if (auto* other = std::get_if<LinkOther>(&action)) {
    other->document_id = tab.document_id;
    return std::move(*other);
  }
  const auto& unsupported = std::get<LinkUnsupported>(action);
  host.show_notice("This PDF uses the unsupported {s} action.", {{"s", unsupported.type}});
  return std::nullopt;
}

}  // namespace pdfdrell::ui::canvas
