#include "engine/render/inspect/report.h"

#include <array>

#include "engine/render/inspect/page_labels.h"
#include "engine/render/inspect/readers.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {
namespace {

constexpr std::size_t kMaxBaseUri = 8192;

const cos::Dictionary* dictionary_entry(const ObjectSource& source, const cos::Dictionary& d, std::string_view key) {
  const cos::Object* value = resolved_entry(source, d, key);
  return value ? value->any_dictionary() : nullptr;
}

std::string_view trim_white_space_and_nul(std::string_view text) {
  while (true) {
    const std::string_view trimmed = trim_nul(trim_white_space(text));
    if (trimmed.size() == text.size()) return trimmed;
    text = trimmed;
  }
}

void read_information(InspectContext& context, DocumentReport& report) {
  const ObjectSource& source = context.source;
  const cos::Dictionary* info = dictionary_entry(source, source.trailer(), "Info");
  if (!info) return;
  report.title = read_text(source, *info, "Title");
  report.author = read_text(source, *info, "Author");
  report.subject = read_text(source, *info, "Subject");
  report.keywords = read_text(source, *info, "Keywords");
  report.creator = read_text(source, *info, "Creator");
  report.producer = read_text(source, *info, "Producer");
  report.custom_info = custom_info_entries(context, *info);
}

void read_open_action(InspectContext& context, const cos::Dictionary& catalog, DocumentReport& report) {
  const ObjectSource& source = context.source;
  const cos::Object* open_action = resolved_entry(source, catalog, "OpenAction");
  if (!open_action) return;
  const cos::Object* destination = open_action;
  if (const cos::Dictionary* action = open_action->as_dictionary()) {
    const cos::Object* s = resolved_entry(source, *action, "S");
    if (s && s->is_name("JavaScript")) report.has_javascript = true;
    destination = s && s->is_name("GoTo") ? action->find("D") : nullptr;
  }
  if (!destination) return;
  auto resolved = resolve_destination(context, *destination, 0);
  if (resolved && resolved->page < context.pages.size()) report.open_destination = std::move(resolved);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> custom_info_entries(const InspectContext& context,
                                                                     const cos::Dictionary& info) {
  static constexpr std::array<std::string_view, 9> kStandard{
      "Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate", "Trapped"};
  std::vector<std::pair<std::string, std::string>> entries;
  for (const cos::DictionaryEntry& entry : info) {
    if (entries.size() == kMaxCustomInfo) break;
    if (std::find(kStandard.begin(), kStandard.end(), entry.key()) != kStandard.end()) continue;
    const cos::PdfString* value = resolve_or_self(context.source, entry.value).as_string();
    if (!value) continue;
    const std::string text = pdf_string_text(value->bytes);
    const std::string_view trimmed = trim_white_space_and_nul(text);
    if (trimmed.empty()) continue;
    entries.emplace_back(lossy_utf8(entry.key()), std::string(trimmed));
  }
  return entries;
}

void inspect_document(InspectContext& context, DocumentReport& report, const FontSubstitutionFn& font_substitution) {
  const ObjectSource& source = context.source;
  if (source.is_encrypted()) report.encrypted = true;
  read_information(context, report);
  auto catalog_result = source.catalog();
  if (!catalog_result) return;
  const cos::Dictionary& catalog = **catalog_result;

  if (const cos::Dictionary* mark_info = dictionary_entry(source, catalog, "MarkInfo")) {
    const cos::Object* marked = resolved_entry(source, *mark_info, "Marked");
    if (marked && marked->as_bool() == true) report.tagged = true;
  }

  std::vector<std::string> labels;
  labels.reserve(report.pages.size());
  for (const PageInfo& page : report.pages) labels.push_back(page.label);
  apply_page_labels(context, catalog, labels, report.notes);
  for (std::size_t i = 0; i < labels.size(); ++i) report.pages[i].label = std::move(labels[i]);

  if (const cos::Dictionary* uri = dictionary_entry(source, catalog, "URI")) {
    const cos::Object* base = resolved_entry(source, *uri, "Base");
    const cos::PdfString* text = base ? base->as_string() : nullptr;
    if (text && text->bytes.size() <= kMaxBaseUri && is_valid_utf8(text->bytes)) report.base_uri = text->bytes;
  }

  std::uint64_t budget = kReportTextBudget;
  read_outline(context, catalog, report.outline, report.outline_more, budget);
  inspect_annotations(context, report, budget);
  read_transitions(context, report.transitions);
  read_form_fields(context, catalog, report.fields, report.has_javascript);
  report.xfa_layout = read_xfa_layout(context, catalog, !report.fields.empty());

  LayerSection layers;
  read_layers(context, catalog, layers);
  std::move(layers.layers.begin(), layers.layers.end(), std::back_inserter(report.layers));
  std::move(layers.radio_groups.begin(), layers.radio_groups.end(), std::back_inserter(report.radio_groups));
  std::move(layers.layer_order.begin(), layers.layer_order.end(), std::back_inserter(report.layer_order));

  read_fonts(context, report.fonts, font_substitution);

  if (const cos::Dictionary* names = dictionary_entry(source, catalog, "Names")) {
    list_attachments(context, *names, report.attachments, budget);
    if (names->contains("JavaScript")) report.has_javascript = true;
  }
  if (auto collection = read_collection(context, catalog, report.attachments)) report.collection = collection;
  read_open_action(context, catalog, report);
}

}  // namespace pdfdrell::render
