// Which banners a tab shows, with which words and buttons, and what their
// buttons do; the summary of a signed document's signatures.
#include "engine/ui/canvas/status_banners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using engine::FormFieldKind;

std::vector<BannerKind> kinds(const std::vector<Banner>& banners) {
  std::vector<BannerKind> out;
  for (const Banner& b : banners) out.push_back(b.kind);
  return out;
}

std::vector<BannerButton> buttons(const Banner& banner) {
  std::vector<BannerButton> out;
  for (const BannerButtonSpec& b : banner.buttons) out.push_back(b.id);
  return out;
}

SignatureStatus signed_status(SignatureValidity validity, bool certification = false) {
  SignatureStatus s;
  s.is_signed = true;
  s.validity = validity;
  s.certification = certification;
  return s;
}

engine::Session::EncryptionDescription restricted(std::int32_t p, std::uint64_t revision = 3) {
  engine::Session::EncryptionDescription e;
  e.method = "AES, 128-bit";
  e.revision = revision;
  e.permissions = p;
  return e;
}

TEST(StatusBanners, ChangedOnDiskHidesEveryOtherBannerUntilDismissed) {
  panes::DocTab tab;
  tab.changed_on_disk = true;
  tab.revision_view = RevisionView{3, "contract.pdf", false};
  tab.heavy_pages = {1};
  std::vector<Banner> banners = plan_banners(tab, {});
  ASSERT_EQ(kinds(banners), std::vector{BannerKind::ChangedOnDisk});
  EXPECT_EQ(banners[0].message,
            "This file changed on disk. Reload shows the new version and drops your unsaved changes; Save "
            "replaces it with this version.");
  EXPECT_EQ(banners[0].icon, "rotate-cw");
  EXPECT_EQ(buttons(banners[0]), (std::vector{BannerButton::Dismiss, BannerButton::Reload}));

  const BannerButton reload[] = {BannerButton::Reload};
  EXPECT_EQ(press_banner_buttons(tab, banners[0], reload).request, BannerRequest{BannerRequest::Kind::Reload});
  EXPECT_TRUE(tab.changed_on_disk);
  const BannerButton dismiss[] = {BannerButton::Dismiss};
  EXPECT_FALSE(press_banner_buttons(tab, banners[0], dismiss).request);
  EXPECT_FALSE(tab.changed_on_disk);
  EXPECT_EQ(kinds(plan_banners(tab, {})), (std::vector{BannerKind::Revision, BannerKind::HeavyContent}));
}

TEST(StatusBanners, RevisionBannerNamesTheOriginalWithoutHiddenCharacters) {
  panes::DocTab tab;
  tab.revision_view = RevisionView{2, "report\xe2\x80\xae" "fdp.exe\n", false};
  std::vector<Banner> banners = plan_banners(tab, {});
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].message,
            "You are viewing revision 2 of “reportfdp.exe”. It is a snapshot: changes here won't affect the original.");
  EXPECT_EQ(banners[0].icon, "clock");
  ASSERT_EQ(banners[0].buttons.size(), 1u);
  EXPECT_EQ(banners[0].buttons[0].label, "Close");
  EXPECT_TRUE(banners[0].buttons[0].selected);

  tab.revision_view->signed_version = true;
  EXPECT_EQ(plan_banners(tab, {})[0].message,
            "You are viewing the signed version of “reportfdp.exe” (revision 2). It is a snapshot: changes "
            "here won't affect the original.");

  // Close asks for the tab to go next frame and stops the banners below.
  const BannerButton close[] = {BannerButton::Close};
  const BannerPress press = press_banner_buttons(tab, banners[0], close);
  EXPECT_TRUE(press.stop);
  EXPECT_TRUE(tab.close_requested);
  EXPECT_EQ(press.request, BannerRequest{BannerRequest::Kind::CloseTab});
}

TEST(StatusBanners, HeavyPagesCountFromOneAndComeBackForANewPage) {
  panes::DocTab tab;
  tab.heavy_pages = {4};
  std::vector<Banner> banners = plan_banners(tab, {});
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].message,
            "Page 5 holds more content than Quib Rado can read: part of it isn't drawn, and only part of its "
            "text can be found or copied.");
  EXPECT_EQ(banners[0].icon, "triangle-alert");

  tab.heavy_pages = {7, 2, 9};
  banners = plan_banners(tab, {});
  EXPECT_EQ(banners[0].message,
            "3 pages hold more content than Quib Rado can read, page 3 first: parts of them aren't drawn, and "
            "only part of their text can be found or copied.");
  const BannerButton dismiss[] = {BannerButton::Dismiss};
  press_banner_buttons(tab, banners[0], dismiss);
  EXPECT_TRUE(plan_banners(tab, {}).empty());

  tab.heavy_pages.insert(0);
  banners = plan_banners(tab, {});
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].message,
            "4 pages hold more content than Quib Rado can read, page 1 first: parts of them aren't drawn, and "
            "only part of their text can be found or copied.");
}

TEST(StatusBanners, SignatureAddedNeedsEveryCondition) {
  BannerFacts base;
  base.signature_added = true;
  base.has_fill_rado_item = true;
  struct Case {
    const char* what;
    void (*change)(BannerFacts&, panes::DocTab&);
    bool shown;
  };
  const Case cases[] = {
      {"all hold", [](BannerFacts&, panes::DocTab&) {}, true},
      {"validation unknown", [](BannerFacts& f, panes::DocTab&) { f.signatures.reset(); }, true},
      {"flattened at once", [](BannerFacts& f, panes::DocTab&) { f.flatten_fill_rado = true; }, false},
      {"not placed in this run", [](BannerFacts& f, panes::DocTab&) { f.signature_added = false; }, false},
      {"no placed item", [](BannerFacts& f, panes::DocTab&) { f.has_fill_rado_item = false; }, false},
      {"dismissed", [](BannerFacts&, panes::DocTab& t) { t.signature_added_dismissed = true; }, false},
      {"digitally signed",
       [](BannerFacts& f, panes::DocTab&) { f.signatures = {signed_status(SignatureValidity::Valid)}; }, false},
  };
  for (const Case& c : cases) {
    BannerFacts facts = base;
    facts.signatures = std::vector<SignatureStatus>{SignatureStatus{}};  // an unsigned field
    panes::DocTab tab;
    c.change(facts, tab);
    const auto banners = plan_banners(tab, facts);
    const bool shown = !banners.empty() && banners[0].kind == BannerKind::SignatureAdded;
    EXPECT_EQ(shown, c.shown) << c.what;
    if (shown) {
      EXPECT_EQ(banners[0].message, "Signature added. Others can move it until it's locked.");
      EXPECT_EQ(buttons(banners[0]), (std::vector{BannerButton::Dismiss, BannerButton::LockNow}));
      const BannerButton lock[] = {BannerButton::LockNow};
      const BannerPress press = press_banner_buttons(tab, banners[0], lock);
      EXPECT_TRUE(press.stop);
      EXPECT_EQ(tab.pending_signature_request, SignatureRequest::Lock);
    }
  }
}

TEST(StatusBanners, SignedDocumentShowsTheBarInsteadOfTheNotice) {
  BannerFacts facts;
  facts.signatures = {signed_status(SignatureValidity::Valid)};
  facts.encryption = restricted(0);
  facts.warnings = {"xref repaired"};
  facts.field_kinds = {FormFieldKind::Text, FormFieldKind::Signature};
  panes::DocTab tab;
  const auto banners = plan_banners(tab, facts);
  ASSERT_EQ(kinds(banners), std::vector{BannerKind::SignatureBar});
  EXPECT_EQ(banners[0].message, "Signed and all signatures are valid.");
  EXPECT_EQ(banners[0].icon_colour, toolkit::Color32::rgb(45, 157, 120));
  const BannerButton panel[] = {BannerButton::SignaturePanel};
  EXPECT_EQ(press_banner_buttons(tab, banners[0], panel).request,
            BannerRequest{BannerRequest::Kind::OpenSignaturesPanel});

  // Only unsigned signature fields: no bar, the notice instead.
  facts.signatures = {SignatureStatus{}};
  EXPECT_EQ(kinds(plan_banners(tab, facts)), std::vector{BannerKind::DocumentNotice});
}

TEST(StatusBanners, NoticeSentencesAndTheirButtons) {
  struct Case {
    const char* what;
    BannerFacts facts;
    std::string message;
    std::string_view icon;
    std::vector<BannerButton> buttons;
  };
  BannerFacts push_only;
  push_only.field_kinds = {FormFieldKind::PushButton, FormFieldKind::PushButton};
  BannerFacts one_text;
  one_text.field_kinds = {FormFieldKind::Text};
  BannerFacts with_button;
  with_button.field_kinds = {FormFieldKind::PushButton, FormFieldKind::CheckBox};
  BannerFacts secured_only;
  secured_only.encryption = restricted(0x4 | 0x10);  // print and copy only
  secured_only.unlockable = true;
  BannerFacts secured_form = one_text;
  secured_form.encryption = restricted(0x4 | 0x10);
  BannerFacts owner = one_text;
  owner.encryption = restricted(0x4);
  owner.encryption->opened_as_owner = true;
  owner.encryption->all_permissions = true;
  BannerFacts notice_off = secured_only;
  notice_off.show_secured_notice = false;
  BannerFacts rev2_modify = secured_only;
  rev2_modify.encryption = restricted(0x8, 2);  // may modify; assemble does not count before revision 3
  BannerFacts rev3_no_assemble = secured_only;
  rev3_no_assemble.encryption = restricted(0x8, 3);
  rev3_no_assemble.unlockable = false;
  BannerFacts repaired;
  repaired.warnings = {"the cross-reference table was rebuilt"};
  BannerFacts repaired_form = repaired;
  repaired_form.field_kinds = {FormFieldKind::PushButton};
  BannerFacts scripts = secured_only;
  scripts.scripts_stopped = true;
  BannerFacts noticed;
  noticed.notices = {"Fonts \xe2\x80\xae" "are missing\x07", "second"};
  BannerFacts xfa_static;
  xfa_static.xfa_kind = XfaKind::Static;
  BannerFacts xfa_dynamic;
  xfa_dynamic.xfa_kind = XfaKind::Dynamic;
  BannerFacts laid_out;
  laid_out.xfa_kind = XfaKind::Dynamic;
  laid_out.xfa_layout = XfaLayoutSummary{1, 12, {"overflow on page 1", "missing font"}};

  const std::string secured = "This document is secured. Some changes are restricted by its security settings.";
  const std::string form1 = "This document contains 1 interactive form fields.";
  using B = BannerButton;
  const Case cases[] = {
      {"push buttons only", push_only, "", "", {}},
      {"one text field", one_text, form1, "text-cursor-input", {B::Dismiss, B::FieldHighlight}},
      {"counts push buttons too", with_button, "This document contains 2 interactive form fields.",
       "text-cursor-input", {B::Dismiss, B::FieldHighlight}},
      {"secured alone", secured_only, secured, "lock",
       {B::Dismiss, B::SecuritySettings, B::Unlock, B::DontShowAgain}},
      {"secured form", secured_form, form1 + " " + secured, "text-cursor-input",
       {B::Dismiss, B::FieldHighlight, B::SecuritySettings, B::DontShowAgain}},
      {"full access", owner, form1, "text-cursor-input", {B::Dismiss, B::FieldHighlight}},
      {"secured notice off", notice_off, "", "", {}},
      {"revision 2 with modify", rev2_modify, "", "", {}},
      {"revision 3 without assemble", rev3_no_assemble, secured, "lock",
       {B::Dismiss, B::SecuritySettings, B::DontShowAgain}},
      {"repaired", repaired, "This file was damaged and has been repaired. Saving keeps the repaired version.",
       "bandage", {B::Dismiss, B::Details}},
      {"repaired form of buttons", repaired_form,
       "This file was damaged and has been repaired. Saving keeps the repaired version.", "bandage", {B::Dismiss}},
      {"scripts stopped",
       scripts,
       "This form's scripts are turned off because one ran too long. Reopen the document to run them again.",
       "triangle-alert",
       {B::Dismiss, B::FieldHighlight, B::JavaScriptConsole, B::SecuritySettings, B::Unlock}},
      {"first notice", noticed, "Fonts are missing", "triangle-alert", {B::Dismiss}},
      {"static XFA", xfa_static,
       "XFA form: its fields and its XFA data are kept in step, so other viewers show what you fill in.",
       "text-cursor-input", {B::Dismiss, B::FieldHighlight}},
      {"dynamic XFA", xfa_dynamic,
       "This is a dynamic XFA form, which Quib Rado can't display yet. What you see is the file's placeholder "
       "page.",
       "triangle-alert", {B::Dismiss}},
      {"laid out", laid_out,
       "Dynamic XFA form laid out from its template: 1 page, 12 fields. Overflow on page 1; missing font.",
       "text-cursor-input", {B::Dismiss, B::FieldHighlight}},
  };
  for (const Case& c : cases) {
    panes::DocTab tab;
    const auto banners = plan_banners(tab, c.facts);
    if (c.message.empty()) {
      EXPECT_TRUE(banners.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(banners.size(), 1u) << c.what;
    EXPECT_EQ(banners[0].message, c.message) << c.what;
    EXPECT_EQ(banners[0].icon, c.icon) << c.what;
    EXPECT_EQ(buttons(banners[0]), c.buttons) << c.what;
  }
}

TEST(StatusBanners, NoticeButtonsActOnceByPriority) {
  panes::DocTab tab;
  BannerFacts facts;
  facts.field_kinds = {FormFieldKind::Text};
  Banner notice = plan_banners(tab, facts)[0];
  EXPECT_EQ(notice.buttons[1].label, "Highlight fields");
  EXPECT_FALSE(notice.buttons[1].selected);

  const BannerButton toggle[] = {BannerButton::FieldHighlight};
  EXPECT_EQ(press_banner_buttons(tab, notice, toggle).request,
            (BannerRequest{BannerRequest::Kind::SetFieldHighlight, true}));
  EXPECT_TRUE(tab.field_highlight);
  notice = plan_banners(tab, facts)[0];
  EXPECT_EQ(notice.buttons[1].label, "Hide field highlights");
  EXPECT_TRUE(notice.buttons[1].selected);

  using K = BannerRequest::Kind;
  const BannerButton several[] = {BannerButton::SecuritySettings, BannerButton::DontShowAgain, BannerButton::Unlock};
  EXPECT_EQ(press_banner_buttons(tab, notice, several).request->kind, K::Unlock);
  const BannerButton two[] = {BannerButton::SecuritySettings, BannerButton::Details};
  EXPECT_EQ(press_banner_buttons(tab, notice, two).request->kind, K::OpenAdvancedProperties);

  const BannerButton dismiss[] = {BannerButton::Dismiss};
  press_banner_buttons(tab, notice, dismiss);
  EXPECT_TRUE(tab.notice_dismissed);
  EXPECT_TRUE(plan_banners(tab, facts).empty());
}

SignerCertificate certificate(std::string name, std::vector<NameAttribute> subject,
                              std::vector<NameAttribute> issuer) {
  SignerCertificate c;
  c.display_name = std::move(name);
  c.subject = std::move(subject);
  c.issuer = std::move(issuer);
  return c;
}

TEST(SignatureSummary, PicksTheSentenceColourAndCertifier) {
  const auto valid = signed_status(SignatureValidity::Valid);
  const auto problems = signed_status(SignatureValidity::Problems);
  const auto invalid = signed_status(SignatureValidity::Invalid);
  auto certifier = signed_status(SignatureValidity::Valid, true);
  certifier.signer = certificate("Dana Ruiz", {{"2.5.4.3", "Dana Ruiz"}, {"2.5.4.10", "Acme"}},
                                 {{"2.5.4.10", "Trust Inc"}, {"2.5.4.3", "Acme CA"}, {"2.5.4.3", "Second"}});
  auto anonymous_certifier = signed_status(SignatureValidity::Valid, true);
  auto unknown_issuer = signed_status(SignatureValidity::Valid, true);
  unknown_issuer.signer = certificate("Lee", {{"2.5.4.3", "Lee"}}, {{"2.5.4.10", "Nobody"}});
  auto spoofing = signed_status(SignatureValidity::Valid, true);
  spoofing.signer = certificate("Eve\xe2\x80\xae" "lapyap", {}, {{"2.5.4.3", "CA\nline"}});

  struct Case {
    const char* what;
    std::vector<SignatureStatus> statuses;
    SignatureSummaryKind kind;
    std::string message;
    std::string_view icon;
  };
  const Case cases[] = {
      {"valid", {valid, SignatureStatus{}}, SignatureSummaryKind::Valid, "Signed and all signatures are valid.",
       "circle-check"},
      {"certified", {certifier, valid}, SignatureSummaryKind::Certified,
       "Certified by Dana Ruiz, Acme, certificate issued by Acme CA.", "badge-check"},
      {"certified with a later problem", {certifier, problems}, SignatureSummaryKind::Problems,
       "At least one signature has problems.", "triangle-alert"},
      {"one invalid", {valid, invalid}, SignatureSummaryKind::Invalid, "At least one signature is invalid.",
       "circle-x"},
      {"invalid beats problems", {problems, invalid}, SignatureSummaryKind::Invalid,
       "At least one signature is invalid.", "circle-x"},
      {"no certificate", {anonymous_certifier}, SignatureSummaryKind::Certified, "Certified by ", "badge-check"},
      {"unknown issuer", {unknown_issuer}, SignatureSummaryKind::Certified,
       "Certified by Lee, certificate issued by an unknown issuer.", "badge-check"},
      {"hidden characters", {spoofing}, SignatureSummaryKind::Certified,
       "Certified by Evelapyap, certificate issued by CAline.", "badge-check"},
  };
  for (const Case& c : cases) {
    const auto summary = summarize_signatures(c.statuses);
    ASSERT_TRUE(summary) << c.what;
    EXPECT_EQ(summary->kind, c.kind) << c.what;
    EXPECT_EQ(summary->message, c.message) << c.what;
    EXPECT_EQ(summary->icon, c.icon) << c.what;
  }
  EXPECT_EQ(summarize_signatures(std::vector<SignatureStatus>{certifier, invalid})->colour,
            toolkit::Color32::rgb(215, 55, 63));
  EXPECT_EQ(summarize_signatures(std::vector<SignatureStatus>{problems})->colour, toolkit::Color32::rgb(230, 134, 25));
  EXPECT_EQ(summarize_signatures(std::vector<SignatureStatus>{certifier})->colour, toolkit::Color32::rgb(20, 115, 230));
  EXPECT_FALSE(summarize_signatures(std::vector<SignatureStatus>{SignatureStatus{}, SignatureStatus{}}));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
