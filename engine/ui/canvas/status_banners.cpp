#include "engine/ui/canvas/status_banners.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/regions.h"
#include "engine/ui/toolkit/safe_text.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

// Messages of a document (its notices, XFA warnings) are longer than names
// but still bounded, so that a document cannot fill the window with one.
constexpr std::size_t kMessageCharacters = 600;

constexpr std::uint32_t kModifyBit = 0x8;      // bit 4
constexpr std::uint32_t kAssembleBit = 0x400;  // bit 11

std::string name_text(std::string_view text) { return toolkit::safe_display_text(text); }
std::string message_text(std::string_view text) { return toolkit::safe_display_text(text, kMessageCharacters); }

std::string first_attribute(const std::vector<NameAttribute>& attributes, std::string_view oid,
                            bool& found) {
  for (const NameAttribute& a : attributes) {
    if (a.oid == oid) {
      found = true;
      return a.value;
    }
  }
  found = false;
  return {};
}

// The certifier as the bar names it: who, their organisation, and who
// issued their certificate.
std::string certifier_text(const SignatureStatus& status) {
  if (!status.signer) return {};
  const SignerCertificate& cert = *status.signer;
  std::string who = name_text(cert.display_name);
  bool found = false;
  const std::string organisation = first_attribute(cert.subject, kOidOrganisation, found);
  if (found) who += ", " + name_text(organisation);
  const std::string issuer = first_attribute(cert.issuer, kOidCommonName, found);
  if (found) {
    return i18n::fill_placeholders(i18n::tr("{who}, certificate issued by {issuer}."),
                                   {{"who", who}, {"issuer", name_text(issuer)}});
  }
  return i18n::fill_placeholders(i18n::tr("{who}, certificate issued by an unknown issuer."), {{"who", who}});
}

// Upper case for the first letter of a sentence made of a document's
// warnings; letters outside Latin-1 are left as they are.
void capitalise_first(std::string& text) {
  if (text.empty()) return;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (c >= 'a' && c <= 'z') {
    text[0] = static_cast<char>(c - 'a' + 'A');
    return;
  }
  // U+00E0 to U+00FE (but U+00F7) as two bytes C3 A0 .. C3 BE.
  if (c == 0xC3 && text.size() >= 2) {
    const unsigned char d = static_cast<unsigned char>(text[1]);
    if (d >= 0xA0 && d <= 0xBE && d != 0xB7) text[1] = static_cast<char>(d - 0x20);
  }
}

bool any_signed(const std::optional<std::vector<SignatureStatus>>& statuses) {
  return statuses && std::any_of(statuses->begin(), statuses->end(),
                                 [](const SignatureStatus& s) { return s.is_signed; });
}

bool secured(const BannerFacts& facts) {
  if (!facts.show_secured_notice || !facts.encryption) return false;
  const auto& e = *facts.encryption;
  if (e.all_permissions || e.opened_as_owner) return false;
  const auto p = static_cast<std::uint32_t>(e.permissions);
  return (p & kModifyBit) == 0 || (e.revision >= 3 && (p & kAssembleBit) == 0);
}

BannerButtonSpec button(BannerButton id, std::string_view english, bool selected = false) {
  return {id, std::string(i18n::tr(english)), selected};
}

BannerButtonSpec dismiss() { return {BannerButton::Dismiss, std::string(i18n::tr("Dismiss")), false}; }

std::optional<Banner> notice_banner(const panes::DocTab& tab, const BannerFacts& facts) {
  // The main sentence, and whether it speaks of the form.
  std::string main;
  std::string_view main_icon;
  bool main_is_form = false;
  if (facts.xfa_layout) {
    const XfaLayoutSummary& layout = *facts.xfa_layout;
    const std::string pages = i18n::tr_plural(layout.pages, "{n} page", "{n} pages");
    const std::string fields = i18n::tr_plural(layout.fields, "{n} field", "{n} fields");
    main = i18n::fill_placeholders(i18n::tr("Dynamic XFA form laid out from its template: {pages}, {fields}."),
                                   {{"pages", pages}, {"fields", fields}});
    if (!layout.warnings.empty()) {
      std::string joined;
      for (const std::string& w : layout.warnings) {
        if (!joined.empty()) joined += "; ";
        joined += message_text(w);
      }
      capitalise_first(joined);
      main += " " + joined + ".";
    }
    main_icon = "text-cursor-input";
    main_is_form = true;
  } else if (facts.xfa_kind == XfaKind::Dynamic) {
    main = i18n::tr(
        "This is a dynamic XFA form, which Quib Rado can't display yet. What you see is the file's "
        "placeholder page.");
    main_icon = "triangle-alert";
  } else if (facts.xfa_kind == XfaKind::Static) {
    main = i18n::tr("XFA form: its fields and its XFA data are kept in step, so other viewers show what you fill in.");
    main_icon = "text-cursor-input";
    main_is_form = true;
  } else if (std::any_of(facts.field_kinds.begin(), facts.field_kinds.end(),
                         [](engine::FormFieldKind k) { return k != engine::FormFieldKind::PushButton; })) {
    main = i18n::fill_placeholders(i18n::tr("This document contains {n} interactive form fields."),
                                   {{"n", std::to_string(facts.field_kinds.size())}});
    main_icon = "text-cursor-input";
    main_is_form = true;
  }

  const bool is_secured = secured(facts);
  Banner banner;
  banner.kind = BannerKind::DocumentNotice;
  bool about_form = false;
  if (facts.scripts_stopped) {
    banner.message = i18n::tr(
        "This form's scripts are turned off because one ran too long. Reopen the document to run them again.");
    banner.icon = "triangle-alert";
    about_form = true;
  } else if (is_secured) {
    const std::string_view sentence = i18n::tr("This document is secured. Some changes are restricted by its security settings.");
    if (main.empty()) {
      banner.message = std::string(sentence);
      banner.icon = "lock";
    } else {
      banner.message = main + " " + std::string(sentence);
      banner.icon = main_icon;
      about_form = main_is_form;
    }
  } else if (!main.empty()) {
    banner.message = main;
    banner.icon = main_icon;
    about_form = main_is_form;
  } else if (!facts.warnings.empty()) {
    banner.message = i18n::tr("This file was damaged and has been repaired. Saving keeps the repaired version.");
    banner.icon = "bandage";
  } else if (!facts.notices.empty()) {
    banner.message = message_text(facts.notices.front());
    banner.icon = "triangle-alert";
  } else {
    return std::nullopt;
  }

  banner.buttons.push_back(dismiss());
  if (about_form) {
    banner.buttons.push_back(button(BannerButton::FieldHighlight,
                                    tab.field_highlight ? "Hide field highlights" : "Highlight fields",
                                    tab.field_highlight));
  }
  if (facts.scripts_stopped) banner.buttons.push_back(button(BannerButton::JavaScriptConsole, "JavaScript Console"));
  if (is_secured) {
    banner.buttons.push_back(button(BannerButton::SecuritySettings, "Security settings"));
    if (facts.unlockable) banner.buttons.push_back(button(BannerButton::Unlock, "Unlock…", true));
    if (!facts.scripts_stopped) banner.buttons.push_back(button(BannerButton::DontShowAgain, "Don't show again"));
  } else if (!facts.warnings.empty() && facts.field_kinds.empty()) {
    banner.buttons.push_back(button(BannerButton::Details, "Details"));
  }
  return banner;
}

}  // namespace

std::optional<SignatureSummary> summarize_signatures(std::span<const SignatureStatus> statuses) {
  std::vector<const SignatureStatus*> applied;
  for (const SignatureStatus& s : statuses) {
    if (s.is_signed) applied.push_back(&s);
  }
  if (applied.empty()) return std::nullopt;
  const auto certifying = std::find_if(applied.begin(), applied.end(),
                                       [](const SignatureStatus* s) { return s->certification; });
  const bool all_valid = std::all_of(applied.begin(), applied.end(), [](const SignatureStatus* s) {
    return s->validity == SignatureValidity::Valid;
  });
  SignatureSummary summary;
  if (certifying != applied.end() && all_valid) {
    summary.kind = SignatureSummaryKind::Certified;
    summary.message = i18n::fill_placeholders(i18n::tr("Certified by {by}"), {{"by", certifier_text(**certifying)}});
    summary.icon = "badge-check";
    summary.colour = toolkit::Color32::rgb(20, 115, 230);
    return summary;
  }
  const bool any_invalid = std::any_of(applied.begin(), applied.end(), [](const SignatureStatus* s) {
    return s->validity == SignatureValidity::Invalid;
  });
  if (any_invalid) {
    summary.kind = SignatureSummaryKind::Invalid;
    summary.message = i18n::tr("At least one signature is invalid.");
    summary.icon = "circle-x";
    summary.colour = toolkit::Color32::rgb(215, 55, 63);
  } else if (!all_valid) {
    summary.kind = SignatureSummaryKind::Problems;
    summary.message = i18n::tr("At least one signature has problems.");
    summary.icon = "triangle-alert";
    summary.colour = toolkit::Color32::rgb(230, 134, 25);
  } else {
    summary.kind = SignatureSummaryKind::Valid;
    summary.message = i18n::tr("Signed and all signatures are valid.");
    summary.icon = "circle-check";
    summary.colour = toolkit::Color32::rgb(45, 157, 120);
  }
  return summary;
}

BannerFacts read_banner_facts(const engine::Session& session, const DocumentStatusSource& source) {
  BannerFacts facts;
  if (const auto& report = session.report()) {
    facts.has_fill_rado_item = std::any_of(report->annotations.begin(), report->annotations.end(),
                                           [](const auto& record) { return record.fill_rado; });
  }
  facts.signatures = source.signature_statuses(session);
  facts.xfa_kind = source.xfa_kind(session);
  facts.xfa_layout = source.xfa_layout(session);
  facts.scripts_stopped = source.scripts_stopped(session);
  facts.field_kinds.reserve(session.fields().size());
  for (const engine::FormFieldRecord& field : session.fields()) facts.field_kinds.push_back(field.kind);
  facts.encryption = session.encryption_description();
  facts.unlockable = session.encrypted() && session.has_restrictions();
  facts.warnings = session.warnings();
  facts.notices = session.notices();
  return facts;
}

std::vector<Banner> plan_banners(const panes::DocTab& tab, const BannerFacts& facts) {
  std::vector<Banner> banners;
  if (tab.changed_on_disk) {
    Banner b;
    b.kind = BannerKind::ChangedOnDisk;
    b.message = i18n::tr(
        "This file changed on disk. Reload shows the new version and drops your unsaved changes; Save "
        "replaces it with this version.");
    b.icon = "rotate-cw";
    b.buttons = {dismiss(), button(BannerButton::Reload, "Reload")};
    banners.push_back(std::move(b));
    return banners;
  }
  if (tab.revision_view) {
    const RevisionView& r = *tab.revision_view;
    Banner b;
    b.kind = BannerKind::Revision;
    const std::string rev = std::to_string(r.revision);
    const std::string from = name_text(r.from);
    b.message = i18n::fill_placeholders(
        r.signed_version
            ? i18n::tr("You are viewing the signed version of “{from}” (revision {rev}). It is a snapshot: "
                       "changes here won't affect the original.")
            : i18n::tr("You are viewing revision {rev} of “{from}”. It is a snapshot: changes here won't "
                       "affect the original."),
        {{"rev", rev}, {"from", from}});
    b.icon = "clock";
    b.buttons = {button(BannerButton::Close, "Close", true)};
    banners.push_back(std::move(b));
  }
  const bool unacknowledged = std::any_of(tab.heavy_pages.begin(), tab.heavy_pages.end(), [&](std::uint64_t p) {
    return !tab.acknowledged_heavy_pages.contains(p);
  });
  if (unacknowledged) {
    Banner b;
    b.kind = BannerKind::HeavyContent;
    const std::uint64_t first = *tab.heavy_pages.begin();
    const std::string page = first == UINT64_MAX ? std::to_string(first) : std::to_string(first + 1);
    const std::string sentence = i18n::tr_plural(
        tab.heavy_pages.size(),
        "Page {page} holds more content than Quib Rado can read: part of it isn't drawn, and only part of "
        "its text can be found or copied.",
        "{n} pages hold more content than Quib Rado can read, page {page} first: parts of them aren't "
        "drawn, and only part of their text can be found or copied.");
    b.message = i18n::fill_placeholders(sentence, {{"page", page}});
    b.icon = "triangle-alert";
    b.buttons = {dismiss()};
    banners.push_back(std::move(b));
  }
  if (!facts.flatten_fill_rado && facts.signature_added && facts.has_fill_rado_item &&
      !any_signed(facts.signatures) && !tab.signature_added_dismissed) {
    Banner b;
    b.kind = BannerKind::SignatureAdded;
    b.message = i18n::tr("Signature added. Others can move it until it's locked.");
    b.icon = "lock";
    b.buttons = {dismiss(), button(BannerButton::LockNow, "Lock now", true)};
    banners.push_back(std::move(b));
  }
  if (facts.signatures) {
    if (const auto summary = summarize_signatures(*facts.signatures)) {
      Banner b;
      b.kind = BannerKind::SignatureBar;
      b.message = summary->message;
      b.icon = summary->icon;
      b.icon_colour = summary->colour;
      b.buttons = {button(BannerButton::SignaturePanel, "Signature panel")};
      banners.push_back(std::move(b));
      return banners;
    }
  }
  if (!tab.notice_dismissed) {
    if (auto notice = notice_banner(tab, facts)) banners.push_back(std::move(*notice));
  }
  return banners;
}

BannerPress press_banner_buttons(panes::DocTab& tab, const Banner& banner, std::span<const BannerButton> pressed) {
  BannerPress out;
  const auto was = [&](BannerButton b) { return std::find(pressed.begin(), pressed.end(), b) != pressed.end(); };
  using Kind = BannerRequest::Kind;
  if (was(BannerButton::Dismiss)) {
    switch (banner.kind) {
      case BannerKind::ChangedOnDisk: tab.changed_on_disk = false; break;
      case BannerKind::HeavyContent:
        tab.acknowledged_heavy_pages.insert(tab.heavy_pages.begin(), tab.heavy_pages.end());
        break;
      case BannerKind::SignatureAdded: tab.signature_added_dismissed = true; break;
      case BannerKind::DocumentNotice: tab.notice_dismissed = true; break;
      case BannerKind::Revision:
      case BannerKind::SignatureBar: break;
    }
  }
  if (was(BannerButton::Reload)) out.request = BannerRequest{Kind::Reload};
  if (was(BannerButton::Close)) {
    tab.close_requested = true;
    out.request = BannerRequest{Kind::CloseTab};
    out.stop = true;
  }
  if (was(BannerButton::LockNow)) {
    tab.pending_signature_request = SignatureRequest::Lock;
    out.request = BannerRequest{Kind::LockSignatures};
    out.stop = true;
  }
  if (was(BannerButton::SignaturePanel)) out.request = BannerRequest{Kind::OpenSignaturesPanel};
  if (was(BannerButton::FieldHighlight)) tab.field_highlight = !tab.field_highlight;
  // The notice's buttons, most important first.
  const std::pair<BannerButton, Kind> order[] = {
      {BannerButton::Details, Kind::OpenAdvancedProperties},
      {BannerButton::JavaScriptConsole, Kind::OpenJavaScriptConsole},
      {BannerButton::Unlock, Kind::Unlock},
      {BannerButton::DontShowAgain, Kind::StopSecuredNotice},
      {BannerButton::SecuritySettings, Kind::OpenSecurityProperties},
      {BannerButton::FieldHighlight, Kind::SetFieldHighlight},
  };
  for (const auto& [b, kind] : order) {
    if (!was(b)) continue;
    out.request = BannerRequest{kind, kind == Kind::SetFieldHighlight && tab.field_highlight};
    break;
  }
  return out;
}

namespace {

constexpr float kMarginX = 14, kMarginY = 7;
constexpr float kIconSize = 16, kIconGap = 8;
constexpr float kTextSize = 13;
constexpr float kRowHeight = 28;
constexpr float kPillHeight = 24, kPillPadding = 12, kButtonGap = 6;
constexpr float kDismissSize = 22;

float button_width(const BannerButtonSpec& b) {
  if (b.id == BannerButton::Dismiss) return kDismissSize;
  return toolkit::Painter::text_size(b.label, kTextSize).first + 2 * kPillPadding;
}

// Stand-in for the icon set: a rounded mark in the icon's colour, so that
// the banner's kind still shows by its colour and place.
void paint_icon_mark(toolkit::Painter& painter, float x, float y, toolkit::Color32 colour) {
  painter.stroke_rect({x + 1, y + 1, x + kIconSize - 1, y + kIconSize - 1}, 1.5f, colour);
  painter.fill_rect({x + 5, y + 5, x + kIconSize - 5, y + kIconSize - 5}, colour);
}

}  // namespace

BannerDrawn draw_banner(std::string_view id, float x, float y, float width, const Banner& banner,
                        const BannerColours& colours) {
  BannerDrawn out;
  toolkit::Painter painter;
  float buttons_width = 0;
  for (const BannerButtonSpec& b : banner.buttons) buttons_width += button_width(b) + kButtonGap;
  if (!banner.buttons.empty()) buttons_width -= kButtonGap;
  const bool narrow = width >= 100 && width < 200;
  const float inner = std::max(width - 2 * kMarginX, 1.0f);
  const float text_x = x + kMarginX + kIconSize + kIconGap;
  float wrap = inner - kIconSize - kIconGap;
  if (!narrow && !banner.buttons.empty()) wrap -= buttons_width + kIconGap;
  wrap = std::max(wrap, 40.0f);
  const auto [text_w, text_h] = toolkit::Painter::text_size(banner.message, kTextSize, wrap);
  (void)text_w;
  const float first_row = std::max({kRowHeight, text_h, kIconSize});
  const float rows = narrow && !banner.buttons.empty() ? first_row + kRowHeight : first_row;
  out.height = rows + 2 * kMarginY;

  painter.fill_rect({x, y, x + width, y + out.height}, colours.fill);
  const float row_top = y + kMarginY;
  paint_icon_mark(painter, x + kMarginX, row_top + (first_row - kIconSize) / 2,
                  banner.icon_colour.value_or(colours.icon));
  painter.text(text_x, row_top + (first_row - text_h) / 2, banner.message, kTextSize, colours.text, wrap);

  // Buttons from the right edge, in order left to right.
  const float buttons_top = narrow ? row_top + first_row : row_top;
  const float buttons_row = narrow ? kRowHeight : first_row;
  float bx = x + width - kMarginX - buttons_width;
  const toolkit::PointerState pointer = toolkit::pointer_state();
  for (std::size_t i = 0; i < banner.buttons.size(); ++i) {
    const BannerButtonSpec& b = banner.buttons[i];
    const float w = button_width(b);
    const float h = b.id == BannerButton::Dismiss ? kDismissSize : kPillHeight;
    const toolkit::PaintRect rect{bx, buttons_top + (buttons_row - h) / 2, bx + w, buttons_top + (buttons_row + h) / 2};
    const std::string surface_id = std::string(id) + "-" + std::to_string(i);
    const toolkit::SurfaceResponse response = toolkit::sense_surface(surface_id, rect);
    if (response.hovered && pointer.released[0]) out.pressed.push_back(b.id);
    if (b.id == BannerButton::Dismiss) {
      if (response.hovered) painter.fill_rect(rect, colours.button_hover);
      painter.text((rect.x0 + rect.x1) / 2, rect.y0 + (h - kTextSize) / 2 - 1, "x", kTextSize + 2, colours.text, 0,
                   toolkit::TextAlign::Centre);
    } else {
      const toolkit::Color32 fill =
          b.selected ? colours.accent : (response.hovered ? colours.button_hover : colours.button);
      painter.fill_rect(rect, fill);
      if (!b.selected) painter.stroke_rect(rect, 1, colours.button_border);
      painter.text((rect.x0 + rect.x1) / 2, rect.y0 + (h - kTextSize) / 2, b.label, kTextSize,
                   b.selected ? colours.on_accent : colours.text, 0, toolkit::TextAlign::Centre);
    }
    bx += w + kButtonGap;
  }
  return out;
}

BannersShown show_status_banners(panes::DocTab& tab, const BannerFacts& facts, toolkit::PaintRect area,
                                 const BannerColours& colours) {
  BannersShown out;
  const std::vector<Banner> banners = plan_banners(tab, facts);
  float y = area.y0;
  for (std::size_t i = 0; i < banners.size(); ++i) {
    const std::string id = "banner-" + std::to_string(tab.document_id) + "-" + std::to_string(i);
    const BannerDrawn drawn = draw_banner(id, area.x0, y, area.width(), banners[i], colours);
    y += drawn.height;
    if (drawn.pressed.empty()) continue;
    const BannerPress press = press_banner_buttons(tab, banners[i], drawn.pressed);
    if (press.request && !out.request) out.request = press.request;
    if (press.stop) break;
  }
  out.height = y - area.y0;
  return out;
}

}  // namespace pdfdrell::ui::canvas
