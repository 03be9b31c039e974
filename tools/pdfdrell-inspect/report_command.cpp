#include "tools/pdfdrell-inspect/report_command.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <variant>

#include "engine/render/inspect/overview.h"

namespace pdfdrell::inspect {
namespace {

using Json = nlohmann::ordered_json;

// Texts from a file may hold anything; the report never fails on them.
Json text(const std::string& s) { return s; }

template <typename T>
Json optional_text(const std::optional<T>& value) {
  if (!value) return nullptr;
  return text(*value);
}

Json id(const cos::ObjectId& id) { return Json::array({id.number, id.generation}); }

template <typename Array>
Json numbers(const Array& values) {
  Json out = Json::array();
  for (const auto v : values) out.push_back(v);
  return out;
}

template <typename Optional>
Json optional_numbers(const Optional& value) {
  if (!value) return nullptr;
  return numbers(*value);
}

Json view(const render::DestinationView& view) {
  struct Visitor {
    Json operator()(const render::ViewXyz& v) const {
      return {{"kind", "XYZ"}, {"left", v.left ? Json(*v.left) : Json()},
              {"top", v.top ? Json(*v.top) : Json()}, {"zoom", v.zoom ? Json(*v.zoom) : Json()}};
    }
    Json operator()(const render::ViewFit&) const { return {{"kind", "Fit"}}; }
    Json operator()(const render::ViewFitH& v) const {
      return {{"kind", "FitH"}, {"top", v.top ? Json(*v.top) : Json()}};
    }
    Json operator()(const render::ViewFitV& v) const {
      return {{"kind", "FitV"}, {"left", v.left ? Json(*v.left) : Json()}};
    }
    Json operator()(const render::ViewFitR& v) const {
      return {{"kind", "FitR"}, {"rect", Json::array({v.left, v.bottom, v.right, v.top})}};
    }
    Json operator()(const render::ViewUnspecified&) const { return {{"kind", "unspecified"}}; }
  };
  return std::visit(Visitor{}, view);
}

Json destination(const std::optional<render::ResolvedDestination>& d) {
  if (!d) return nullptr;
  return {{"page", d->page + 1}, {"view", view(d->view)}};
}

Json action(const render::ActionSummary& summary) {
  struct Visitor {
    Json operator()(const render::ActionGoTo& a) const {
      return {{"kind", "GoTo"}, {"destination", destination(a.destination)}};
    }
    Json operator()(const render::ActionUri& a) const { return {{"kind", "URI"}, {"uri", text(a.uri)}}; }
    Json operator()(const render::ActionSetOcgState& a) const {
      Json states = Json::array();
      for (const auto& [mode, layer] : a.states) {
        const char* m = mode == render::OcgMode::On ? "ON" : mode == render::OcgMode::Off ? "OFF" : "Toggle";
        states.push_back({{"mode", m}, {"layer", id(layer)}});
      }
      return {{"kind", "SetOCGState"}, {"states", states}, {"preserve_radio_groups", a.preserve_radio_groups}};
    }
    Json operator()(const render::ActionOpenFile& a) const {
      Json out{{"kind", "GoToR"}, {"file", text(a.file)}};
      if (const auto* name = std::get_if<std::string>(&a.destination)) out["destination"] = text(*name);
      if (const auto* page = std::get_if<render::RemotePage>(&a.destination)) {
        out["destination"] = {{"page", page->page + 1}, {"view", view(page->view)}};
      }
      if (a.new_window) out["new_window"] = *a.new_window;
      return out;
    }
    Json operator()(const render::ActionOther& a) const { return {{"kind", text(a.name)}}; }
  };
  return std::visit(Visitor{}, summary);
}

Json outline(const std::vector<render::OutlineNode>& nodes) {
  Json out = Json::array();
  for (const render::OutlineNode& node : nodes) {
    Json item{{"title", text(node.title)}, {"destination", destination(node.destination)}};
    if (node.action) item["action"] = action(*node.action);
    item["open"] = node.open;
    item["bold"] = node.bold;
    item["italic"] = node.italic;
    item["colour"] = optional_numbers(node.colour);
    item["children"] = outline(node.children);
    out.push_back(std::move(item));
  }
  return out;
}

const char* field_kind(render::FieldSummaryKind kind) {
  switch (kind) {
    case render::FieldSummaryKind::Text: return "text";
    case render::FieldSummaryKind::CheckBox: return "check box";
    case render::FieldSummaryKind::Radio: return "radio";
    case render::FieldSummaryKind::PushButton: return "push button";
    case render::FieldSummaryKind::ComboBox: return "combo box";
    case render::FieldSummaryKind::ListBox: return "list box";
    case render::FieldSummaryKind::Signature: return "signature";
    case render::FieldSummaryKind::Other: break;
  }
  return "other";
}

const char* xfa_kind(render::XfaLayout layout) {
  switch (layout) {
    case render::XfaLayout::Static: return "static";
    case render::XfaLayout::Dynamic: return "dynamic";
    case render::XfaLayout::None: break;
  }
  return nullptr;
}

const char* collection_view(render::CollectionView view) {
  switch (view) {
    case render::CollectionView::Details: return "details";
    case render::CollectionView::Tile: return "tile";
    case render::CollectionView::Hidden: return "hidden";
    case render::CollectionView::Custom: return "custom";
  }
  return "details";
}

Json report_json(const render::DocumentReport& r) {
  Json info{{"title", optional_text(r.title)},       {"author", optional_text(r.author)},
            {"subject", optional_text(r.subject)},   {"keywords", optional_text(r.keywords)},
            {"creator", optional_text(r.creator)},   {"producer", optional_text(r.producer)}};
  Json custom = Json::array();
  for (const auto& [key, value] : r.custom_info) custom.push_back({{"key", text(key)}, {"value", text(value)}});
  info["custom"] = std::move(custom);

  Json out;
  out["version"] = r.version;
  out["file_size"] = r.file_size;
  out["page_count"] = r.pages.size();
  out["info"] = std::move(info);
  out["encrypted"] = r.encrypted;
  out["tagged"] = r.tagged;
  out["has_javascript"] = r.has_javascript;
  out["xfa_layout"] = xfa_kind(r.xfa_layout) ? Json(xfa_kind(r.xfa_layout)) : Json();
  out["base_uri"] = optional_text(r.base_uri);
  out["open_destination"] = destination(r.open_destination);

  Json pages = Json::array();
  for (std::size_t i = 0; i < r.pages.size(); ++i) {
    const render::PageInfo& p = r.pages[i];
    pages.push_back({{"number", i + 1}, {"label", text(p.label)}, {"crop_box", numbers(p.crop_box)},
                     {"width", p.width}, {"height", p.height}, {"rotation", p.rotation}});
  }
  out["pages"] = std::move(pages);

  out["outline"] = outline(r.outline);
  out["outline_more"] = r.outline_more;

  Json layers = Json::array();
  for (const render::LayerRecord& l : r.layers) {
    layers.push_back({{"name", text(l.name)}, {"id", id(l.id)}, {"visible", l.visible}, {"initial", l.initial}});
  }
  out["layers"] = std::move(layers);
  Json groups = Json::array();
  for (const auto& group : r.radio_groups) {
    Json g = Json::array();
    for (const auto& member : group) g.push_back(id(member));
    groups.push_back(std::move(g));
  }
  out["radio_groups"] = std::move(groups);
  Json order = Json::array();
  for (const render::LayerOrderEntry& e : r.layer_order) {
    Json entry{{"depth", e.depth}};
    if (e.label) {
      entry["label"] = text(*e.label);
    } else {
      entry["layer"] = e.layer;
    }
    order.push_back(std::move(entry));
  }
  out["layer_order"] = std::move(order);

  Json attachments = Json::array();
  for (const render::AttachmentRecord& a : r.attachments) {
    Json item{{"name", text(a.name)},
              {"size", a.size ? Json(*a.size) : Json()},
              {"description", optional_text(a.description)}};
    if (const auto* key = std::get_if<std::string>(&a.location)) {
      item["location"] = {{"name_tree_key", text(*key)}};
    } else if (const auto* at = std::get_if<render::AnnotationLocation>(&a.location)) {
      item["location"] = {{"page", at->page + 1}, {"annotation", at->index}};
    }
    attachments.push_back(std::move(item));
  }
  out["attachments"] = std::move(attachments);
  if (r.collection) {
    out["collection"] = {{"view", collection_view(r.collection->view)},
                         {"initial", r.collection->initial ? Json(*r.collection->initial) : Json()}};
  } else {
    out["collection"] = nullptr;
  }

  Json fields = Json::array();
  for (const render::FieldSummary& f : r.fields) {
    fields.push_back({{"name", text(f.name)},
                      {"kind", field_kind(f.kind)},
                      {"value", optional_text(f.value)},
                      {"tooltip", optional_text(f.tooltip)},
                      {"page", f.page ? Json(*f.page + 1) : Json()},
                      {"rect", optional_numbers(f.rect)},
                      {"has_actions", f.has_actions}});
  }
  out["fields"] = std::move(fields);

  Json fonts = Json::array();
  for (const render::FontRecord& f : r.fonts) {
    fonts.push_back({{"name", text(f.name)},
                     {"subtype", text(f.subtype)},
                     {"encoding", optional_text(f.encoding)},
                     {"embedded", f.embedded},
                     {"subset", f.subset},
                     {"substitute", optional_text(f.substitute)},
                     {"substitution", optional_text(f.substitution)}});
  }
  out["fonts"] = std::move(fonts);

  Json comments = Json::array();
  for (const render::CommentRecord& c : r.annotations) {
    Json item{{"page", c.page + 1},
              {"index", c.index},
              {"subtype", text(c.subtype)},
              {"rect", numbers(c.rect)},
              {"author", optional_text(c.author)},
              {"contents", optional_text(c.contents)},
              {"modified", optional_text(c.modified)},
              {"name", optional_text(c.name)},
              {"state", optional_text(c.state)},
              {"intent", optional_text(c.intent)},
              {"colour", optional_numbers(c.color)}};
    if (c.in_reply_to) {
      item["in_reply_to"] = {{"page", c.in_reply_to->page + 1}, {"index", c.in_reply_to->index}};
    } else {
      item["in_reply_to"] = nullptr;
    }
    comments.push_back(std::move(item));
  }
  out["comments"] = std::move(comments);

  Json links = Json::array();
  for (const render::LinkRecord& l : r.links) {
    links.push_back({{"page", l.page + 1}, {"index", l.index}, {"rect", numbers(l.rect)}, {"target", action(l.target)}});
  }
  out["links"] = std::move(links);

  Json transitions = Json::array();
  for (const render::TransitionRecord& t : r.transitions) {
    transitions.push_back({{"page", t.page + 1},
                           {"display", t.display ? Json(*t.display) : Json()},
                           {"style", t.style ? Json(*t.style) : Json()},
                           {"duration", t.duration}});
  }
  out["transitions"] = std::move(transitions);

  Json notes = Json::array();
  for (const std::string& note : r.notes) notes.push_back(text(note));
  out["notes"] = std::move(notes);
  return out;
}

}  // namespace

int run_report(const CommonOptions& options, std::ostream& out, std::ostream& err) {
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    err << "cannot read " << options.file << "\n";
    return 1;
  }
  auto bytes = std::make_shared<const ByteVector>(std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>());
  std::optional<std::string_view> password;
  if (options.password) password = *options.password;
  auto report = render::read_document_overview(bytes, password);
  if (!report) {
    err << report.error().message() << "\n";
    return 1;
  }
  // Texts from the file that are not valid UTF-8 were already replaced; the
  // replacing error handler only guards against a slip.
  out << report_json(*report).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace pdfdrell::inspect
