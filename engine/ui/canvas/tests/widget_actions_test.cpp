// Clicked form buttons and links: each action kind carried out on the tab and
// through the host, with a fake host that records what it was asked.
#include "engine/ui/canvas/widget_actions.h"

#include <gtest/gtest.h>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

namespace wa = widget_actions;
using Names = std::vector<std::string>;

struct FakeHost final : WidgetActionHost {
  Names fields = {"a", "a.b", "ab"};
  bool forms_available = true;
  bool layer_changed = true;
  std::vector<std::string> calls;
  std::vector<std::string> notices;
  Names hidden_names;

  Names form_field_names() override { return fields; }
  std::variant<engine::EditOp, std::string> field_hidden_change(std::span<const std::string> names,
                                                                bool hide) override {
    calls.push_back(hide ? "hide" : "show");
    if (!forms_available) return std::string("Form fields can't be changed in this version");
    hidden_names.assign(names.begin(), names.end());
    return engine::EditOp{engine::ops::ClearForm{}};
  }
  void close_field_editor() override { calls.push_back("close editor"); }
  void open_print_dialog() override { calls.push_back("print"); }
  void invoke_command(std::string_view id) override { calls.push_back(std::string(id)); }
  void request_open_link(std::string_view address) override { calls.push_back("link " + std::string(address)); }
  void show_plain_notice(std::string text) override { notices.push_back(std::move(text)); }
  void show_notice_fmt(std::string_view source,
                       std::span<const std::pair<std::string_view, std::string>> values) override {
    std::string text(source);
    for (const auto& [key, value] : values) {
      const std::string mark = "{" + std::string(key) + "}";
      if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    }
    notices.push_back(text);
  }
  bool apply_layer_states(const wa::SetLayers&) override {
    calls.push_back("layers");
    return layer_changed;
  }
  void choose_field_icon(std::string_view field, std::uint64_t widget) override {
    calls.push_back("icon " + std::string(field) + " " + std::to_string(widget));
  }
  void run_field_script(std::string_view field, std::uint64_t, std::string_view source) override {
    calls.push_back("script " + std::string(field) + " " + std::string(source));
  }
};

struct WidgetActions : ::testing::Test {
  panes::DocTab tab;
  FakeHost host;
  void SetUp() override { tab.page_count = 10; }
  void run(WidgetAction action, std::uint64_t page_count = 10) {
    tab.pending_widget_action = PendingWidgetAction{"Order.Send", 7, std::move(action)};
    run_widget_action(tab, page_count, host);
    EXPECT_FALSE(tab.pending_widget_action);
  }
  Names cleared() const {
    const auto* clear = std::get_if<engine::ops::ClearForm>(&tab.pending_edit->value);
    return clear && clear->fields ? *clear->fields : Names{"<every field>"};
  }
};

TEST(FieldMatching, NamesAndTheirChildren) {
  const Names list = {"a"};
  EXPECT_TRUE(field_matches("a", list));
  EXPECT_TRUE(field_matches("a.b", list));
  EXPECT_FALSE(field_matches("ab", list));
  EXPECT_FALSE(field_matches("A", list));
  EXPECT_FALSE(field_matches("a", Names{}));
}

TEST_F(WidgetActions, ResetFormChoosesFieldsByNameOrExclusion) {
  run(wa::ResetForm{{"a"}, false});
  EXPECT_EQ(cleared(), (Names{"a", "a.b"}));
  EXPECT_EQ(host.calls, Names{"close editor"});
  run(wa::ResetForm{{"a"}, true});
  EXPECT_EQ(cleared(), (Names{"ab"}));
  run(wa::ResetForm{{}, false});
  EXPECT_EQ(cleared(), Names{"<every field>"});
  // A list that selects nothing still resets nothing explicitly.
  run(wa::ResetForm{{"zz"}, false});
  EXPECT_EQ(cleared(), Names{});
}

TEST_F(WidgetActions, NamedActions) {
  tab.current_page = 4;
  run(wa::Named{"NextPage"});
  EXPECT_EQ(tab.current_page, 5u);
  run(wa::Named{"PrevPage"});
  EXPECT_EQ(tab.current_page, 4u);
  run(wa::Named{"LastPage"});
  EXPECT_EQ(tab.current_page, 9u);
  run(wa::Named{"FirstPage"});
  EXPECT_EQ(tab.current_page, 0u);
  run(wa::Named{"Print"});
  run(wa::Named{"SaveAs"});
  EXPECT_EQ(host.calls, (Names{"print", "file.save_as"}));
  run(wa::Named{"GoBack"});
  run(wa::Named{"nextpage"});
  EXPECT_EQ(host.notices, (Names{"Order.Send: the GoBack action isn't supported yet",
                                 "Order.Send: the nextpage action isn't supported yet"}));
  EXPECT_EQ(tab.current_page, 0u);
}

TEST_F(WidgetActions, GoToIsLimitedToTheDocument) {
  run(wa::GoTo{40});
  EXPECT_EQ(tab.current_page, 9u);
  run(wa::GoTo{40}, 0);
  EXPECT_EQ(tab.current_page, 0u);
}

TEST_F(WidgetActions, HideAndShowAreOneLabelledBatch) {
  run(wa::Hide{{"a"}, false});
  ASSERT_TRUE(tab.pending_edit);
  const auto* batch = std::get_if<engine::ops::Batch>(&tab.pending_edit->value);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->label, "Show a field");
  EXPECT_EQ(batch->ops.size(), 1u);
  EXPECT_EQ(host.hidden_names, (Names{"a", "a.b"}));
  run(wa::Hide{{"a.b"}, true});
  EXPECT_EQ(std::get<engine::ops::Batch>(tab.pending_edit->value).label, "Hide a field");
  // No match: nothing stored and the host is not asked.
  tab.pending_edit.reset();
  host.calls.clear();
  run(wa::Hide{{"none"}, true});
  EXPECT_FALSE(tab.pending_edit);
  EXPECT_TRUE(host.calls.empty());
  // Without form editing in this build the host's answer is shown.
  host.forms_available = false;
  run(wa::Hide{{"a"}, true});
  EXPECT_FALSE(tab.pending_edit);
  EXPECT_EQ(host.notices, Names{"Form fields can't be changed in this version"});
}

TEST_F(WidgetActions, LinksMessagesSubmitIconsScriptsAndLayers) {
  run(wa::Uri{"https://example.org/"});
  run(wa::Message{"Thanks"});
  run(wa::SubmitForm{"https://forms.example/post"});
  run(wa::ImageField{});
  run(wa::Script{"app.alert(1)"});
  EXPECT_EQ(host.calls, (Names{"link https://example.org/", "icon Order.Send 7", "script Order.Send app.alert(1)"}));
  EXPECT_EQ(host.notices,
            (Names{"Thanks", "Order.Send submits the form to https://forms.example/post; Quib Rado doesn't send form "
                             "data. Save the document to keep your entries."}));
  // A layer change draws the pages again; no change keeps the images.
  tab.image_cache.page_texts[0] = std::make_shared<render::PageText>();
  host.layer_changed = false;
  run(wa::SetLayers{});
  EXPECT_TRUE(tab.image_cache.page_texts.contains(0));
  host.layer_changed = true;
  run(wa::SetLayers{});
  EXPECT_FALSE(tab.image_cache.page_texts.contains(0));
}

TEST(DocumentText, ControlAndDirectionCharactersAreLeftOut) {
  EXPECT_EQ(strip_document_text("Pay\x07 \xe2\x80\xae" "evil\xe2\x80\xac now\r\n"), "Pay evil now");
  EXPECT_EQ(strip_document_text("caf\xc3\xa9 \xe2\x81\xa6x\xe2\x81\xa9 \xc2\x85"), "caf\xc3\xa9 x ");
  EXPECT_EQ(strip_document_text("bad\xff\xc3"), "bad");
  EXPECT_EQ(strip_document_text("\xf0\x9f\x98\x80 ok"), "\xf0\x9f\x98\x80 ok");
}

TEST_F(WidgetActions, MessagesFromTheDocumentAreStripped) {
  tab.pending_widget_action = PendingWidgetAction{"F\xe2\x80\xaegnp", 0, wa::Named{"Odd\n"}};
  run_widget_action(tab, 10, host);
  run(wa::Message{"Hi\x1b[31m"});
  EXPECT_EQ(host.notices, (Names{"Fgnp: the Odd action isn't supported yet", "Hi[31m"}));
}

TEST_F(WidgetActions, NoPendingActionDoesNothing) {
  run_widget_action(tab, 10, host);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(tab.pending_edit);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
