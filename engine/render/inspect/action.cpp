#include "engine/render/inspect/action.h"

#include "engine/render/inspect/attachments.h"
#include "engine/render/inspect/readers.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {
namespace {

constexpr std::size_t kMaxRemoteName = 1024;
constexpr std::size_t kMaxOcgStates = 1024;

std::optional<RemoteDestination> remote_destination(const InspectContext& context,
                                                    const cos::Dictionary& action) {
  const ObjectSource& source = context.source;
  const cos::Object* d = action.find("D");
  if (!d) return std::optional<RemoteDestination>(std::in_place);
  const cos::Object& value = resolve_or_self(source, *d);
  if (auto name = value.as_name()) {
    if (name->size() > kMaxRemoteName) return std::nullopt;
    std::string text = lossy_utf8(*name);
    if (text.empty() || text.size() > kMaxRemoteName) return std::nullopt;
    return RemoteDestination{std::move(text)};
  }
  if (const cos::PdfString* string = value.as_string()) {
    if (string->bytes.size() > kMaxRemoteName) return std::nullopt;
    std::string text = pdf_string_text(string->bytes);
    if (text.empty() || text.size() > kMaxRemoteName) return std::nullopt;
    return RemoteDestination{std::move(text)};
  }
  if (const cos::Array* array = value.as_array(); array && !array->empty()) {
    auto page = resolve_or_self(source, array->front()).as_integer();
    if (!page || *page < 0) return std::nullopt;
    std::optional<RemoteDestination> result(std::in_place, std::in_place_type<RemotePage>);
    RemotePage& remote = std::get<RemotePage>(*result);
    remote.page = static_cast<std::uint64_t>(*page);
    if (array->size() > 1) {
      std::optional<std::string_view> fit = resolve_or_self(source, (*array)[1]).as_name();
      remote.view = build_destination_view(fit, read_view_numbers(*array, source));
    }
    return result;
  }
  return std::nullopt;
}

bool names_a_pdf(std::string_view file) {
  const std::size_t slash = file.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? file : file.substr(slash + 1);
  if (last.size() < 5) return false;
  std::string_view ext = last.substr(last.size() - 4);
  const char* pdf = ".pdf";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != pdf[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<ActionSummary> summarize_action(const InspectContext& context,
                                              const cos::Dictionary& action, std::uint64_t& budget) {
  const ObjectSource& source = context.source;
  const cos::Object* s = resolved_entry(source, action, "S");
  auto type = s ? s->as_name() : std::nullopt;
  if (!type) return std::nullopt;

  if (*type == "URI") {
    const cos::Object* uri = resolved_entry(source, action, "URI");
    const cos::PdfString* string = uri ? uri->as_string() : nullptr;
    if (!string) return std::nullopt;
    if (auto text = budgeted_lossy_text(string->bytes, budget)) return ActionUri{std::move(*text)};
    return ActionOther{"URI"};
  }
  if (*type == "GoTo") {
    const cos::Object* d = action.find("D");
    if (!d) return std::nullopt;
    auto destination = resolve_destination(context, *d, 0);
    if (!destination) return std::nullopt;
    return ActionGoTo{std::move(*destination)};
  }
  if (*type == "GoToR") {
    auto file = file_specification_name(context, action);
    if (!file) return ActionOther{"GoToR"};
    auto destination = remote_destination(context, action);
    if (!destination) return ActionOther{"GoToR"};
    return ActionOpenFile{std::move(*file), std::move(*destination), read_new_window(source, action)};
  }
  if (*type == "Launch") {
    if (action.contains("Win")) return ActionOther{"Launch"};
    auto file = file_specification_name(context, action);
    if (!file) return ActionOther{"Launch"};
    auto new_window = read_new_window(source, action);
    if (file->find('/') == std::string::npos) {
      for (char& c : *file) {
        if (c == '\\') c = '/';
      }
    }
    if (!names_a_pdf(*file)) return ActionOther{"Launch"};
    return ActionOpenFile{std::move(*file), RemoteDestination{}, new_window};
  }
  if (*type == "SetOCGState") {
    ActionSetOcgState summary;
    const cos::Object* state = resolved_entry(source, action, "State");
    if (const cos::Array* array = state ? state->as_array() : nullptr) {
      std::optional<OcgMode> mode;
      const std::size_t n = std::min(array->size(), kMaxOcgStates);
      for (std::size_t i = 0; i < n; ++i) {
        const cos::Object& element = (*array)[i];
        if (auto name = element.as_name()) {
          if (*name == "ON") {
            mode = OcgMode::On;
          } else if (*name == "OFF") {
            mode = OcgMode::Off;
          } else if (*name == "Toggle") {
            mode = OcgMode::Toggle;
          } else {
            mode.reset();
          }
        } else if (auto id = element.as_reference(); id && mode) {
          summary.states.emplace_back(*mode, *id);
        }
      }
    }
    const cos::Object* preserve = resolved_entry(source, action, "PreserveRB");
    summary.preserve_radio_groups = preserve && preserve->is_bool() ? *preserve->as_bool() : true;
    return summary;
  }
  return ActionOther{budgeted_lossy_text(*type, budget).value_or(std::string())};
}

}  // namespace pdfdrell::render
