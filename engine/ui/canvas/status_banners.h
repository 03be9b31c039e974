// The stack of full-width banners above a tab's pages: the file changed on
// disk, an earlier revision shown, pages too heavy to read, a freshly placed
// signature, the signature bar of a signed document, or the document notice
// (forms, XFA, security, repairs, notices of opening). Each has an icon, a
// sentence and its buttons; a press leaves at most one request per frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/session.h"
#include "engine/engine/xfa_batch.h"
#include "engine/ui/canvas/signature_status.h"
#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// The colours of the banners, from the window's palette.
struct BannerColours {
  toolkit::Color32 fill = toolkit::Color32::rgb(0xE3, 0xEC, 0xFD);     // accent tint
  toolkit::Color32 icon = toolkit::Color32::rgb(0x17, 0x55, 0xC4);     // pressed accent
  toolkit::Color32 text = toolkit::Color32::rgb(0x22, 0x22, 0x26);
  toolkit::Color32 button = toolkit::Color32::rgb(0xFF, 0xFF, 0xFF);
  toolkit::Color32 button_hover = toolkit::Color32::rgb(0xF0, 0xF0, 0xF3);
  toolkit::Color32 button_border = toolkit::Color32::rgb(0xDA, 0xDA, 0xDE);
  toolkit::Color32 accent = toolkit::Color32::rgb(0x1B, 0x63, 0xE0);
  toolkit::Color32 on_accent = toolkit::Color32::rgb(0xFF, 0xFF, 0xFF);
};

// ---- the signature summary ----

enum class SignatureSummaryKind : std::uint8_t { Certified, Invalid, Problems, Valid };

struct SignatureSummary {
  SignatureSummaryKind kind = SignatureSummaryKind::Valid;
  std::string message;  // translated and filled
  std::string_view icon;
  toolkit::Color32 colour;
};

// None when no signature field holds an applied signature.
std::optional<SignatureSummary> summarize_signatures(std::span<const SignatureStatus> statuses);

// ---- what the banners read ----

struct BannerFacts {
  // Of the application.
  bool show_secured_notice = true;
  bool flatten_fill_rado = false;
  bool signature_added = false;  // a signature was placed in the document in this run
  // Of the document.
  bool has_fill_rado_item = false;
  std::optional<std::vector<SignatureStatus>> signatures;  // none: not validated
  XfaKind xfa_kind = XfaKind::None;
  std::optional<XfaLayoutSummary> xfa_layout;
  std::vector<engine::FormFieldKind> field_kinds;
  bool scripts_stopped = false;
  std::optional<engine::Session::EncryptionDescription> encryption;
  // Encrypted, restricted and short of at least one permission of mask 0xF3C.
  bool unlockable = false;
  std::vector<std::string> warnings;
  std::vector<std::string> notices;
};

// The document's side of the facts; the application's three are left as
// they are for the caller to set.
BannerFacts read_banner_facts(const engine::Session& session, const DocumentStatusSource& source);

// ---- the plan of a frame ----

enum class BannerKind : std::uint8_t {
  ChangedOnDisk, Revision, HeavyContent, SignatureAdded, SignatureBar, DocumentNotice,
};

enum class BannerButton : std::uint8_t {
  Dismiss, Reload, Close, LockNow, FieldHighlight, JavaScriptConsole, SecuritySettings, Unlock,
  DontShowAgain, Details, SignaturePanel,
};

struct BannerButtonSpec {
  BannerButton id = BannerButton::Dismiss;
  std::string label;  // translated; the dismiss button shows an icon instead
  bool selected = false;
  friend bool operator==(const BannerButtonSpec&, const BannerButtonSpec&) = default;
};

struct Banner {
  BannerKind kind = BannerKind::DocumentNotice;
  std::string message;
  std::string_view icon;
  std::optional<toolkit::Color32> icon_colour;  // else the banners' icon colour
  std::vector<BannerButtonSpec> buttons;
};

// The banners of the tab in the order they are drawn. The tab supplies its
// flags (changed on disk, revision, heavy pages, dismissals, highlighting).
std::vector<Banner> plan_banners(const panes::DocTab& tab, const BannerFacts& facts);

// ---- requests ----

struct BannerRequest {
  enum class Kind : std::uint8_t {
    SetFieldHighlight, Reload, OpenSecurityProperties, OpenSignaturesPanel, OpenAdvancedProperties,
    OpenJavaScriptConsole, Unlock, CloseTab, StopSecuredNotice, LockSignatures,
  };
  Kind kind = Kind::Reload;
  bool value = false;  // the new highlight setting
  friend bool operator==(const BannerRequest&, const BannerRequest&) = default;
};

// What a press of the banner's buttons in one frame does: dismissals and
// the highlight toggle change the tab at once; the one request, by the
// banner's priority, is returned. `stop` tells that the banners below are
// not drawn in this frame.
struct BannerPress {
  std::optional<BannerRequest> request;
  bool stop = false;
};
BannerPress press_banner_buttons(panes::DocTab& tab, const Banner& banner,
                                 std::span<const BannerButton> pressed);

// ---- drawing ----

// One banner's frame at (x, y) of `width` points: its height, and the
// buttons pressed in this frame.
struct BannerDrawn {
  float height = 0;
  std::vector<BannerButton> pressed;
};
BannerDrawn draw_banner(std::string_view id, float x, float y, float width, const Banner& banner,
                        const BannerColours& colours);

// Draws the tab's banners from the top of `area` down; the height they take
// and the frame's request. Call inside an area of the toolkit.
struct BannersShown {
  float height = 0;
  std::optional<BannerRequest> request;
};
BannersShown show_status_banners(panes::DocTab& tab, const BannerFacts& facts, toolkit::PaintRect area,
                                 const BannerColours& colours);

}  // namespace pdfdrell::ui::canvas
