#include "engine/ui/canvas/links.h"

#include <gtest/gtest.h>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;

class RecordingHost final : public LinkHost {
 public:
  std::optional<std::span<const render::PageInfo>> document_pages(std::uint64_t id) override {
    if (id != open_id) return std::nullopt;
    return std::span<const render::PageInfo>(pages);
  }
  void request_open_link(std::string address) override { addresses.push_back(std::move(address)); }
  bool set_layer_states(std::uint64_t, const LinkSetLayerStates&) override { return layers_change; }
  void show_notice(std::string english,
                   std::vector<std::pair<std::string, std::string>> values) override {
    notices.push_back(english);
    notice_values = std::move(values);
  }

  std::uint64_t open_id = 1;
  std::vector<render::PageInfo> pages = std::vector<render::PageInfo>(5);
  bool layers_change = false;
  std::vector<std::string> addresses;
  std::vector<std::string> notices;
  std::vector<std::pair<std::string, std::string>> notice_values;
};

DocTab open_tab() {
  DocTab tab;
  tab.document_id = 1;
  tab.page_count = 5;
  return tab;
}

TEST(Links, GoToMovesWhileTheDocumentIsOpen) {
  RecordingHost host;
  DocTab tab = open_tab();
  EXPECT_FALSE(dispatch_link_action(host, tab, LinkGoTo{3, DestinationView::fit()}));
  EXPECT_EQ(tab.current_page, 3u);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::FitPage);
  host.open_id = 2;
  dispatch_link_action(host, tab, LinkGoTo{1, DestinationView::page_only()});
  EXPECT_EQ(tab.current_page, 3u);
}

TEST(Links, AddressesGoThroughTheHostsQuestion) {
  RecordingHost host;
  DocTab tab = open_tab();
  dispatch_link_action(host, tab, LinkUri{"file:///etc/passwd"});
  ASSERT_EQ(host.addresses.size(), 1u);  // the host asks, and refuses
  EXPECT_FALSE(link_address_allowed(host.addresses[0]));
}

TEST(Links, LayerSwitchesRedrawOnlyWhenSomethingChanged) {
  RecordingHost host;
  DocTab tab = open_tab();
  tab.image_cache.page_texts[0] = std::make_shared<render::PageText>();
  dispatch_link_action(host, tab, LinkSetLayerStates{{{LayerStateChange::Operation::Off, 12}}, true});
  EXPECT_TRUE(tab.image_cache.page_texts.contains(0));
  host.layers_change = true;
  dispatch_link_action(host, tab, LinkSetLayerStates{{{LayerStateChange::Operation::Off, 12}}, true});
  EXPECT_FALSE(tab.image_cache.page_texts.contains(0));
}

TEST(Links, OtherKindsGoBackAndUnsupportedOnesAreNamed) {
  RecordingHost host;
  DocTab tab = open_tab();
  tab.document_id = 9;
  const auto back = dispatch_link_action(host, tab, LinkOther{"GoToR", {"other.pdf"}});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->document_id, 9u);
  EXPECT_EQ(back->values[0], "other.pdf");
  EXPECT_FALSE(dispatch_link_action(host, tab, LinkUnsupported{"Movie"}));
  EXPECT_EQ(host.notices, (std::vector<std::string>{"This PDF uses the unsupported {s} action."}));
  EXPECT_EQ(host.notice_values[0].second, "Movie");
}

TEST(Links, OnlyWebAndMailAddressesMayBeOpened) {
  struct Case {
    std::string_view address;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.org/a?b=c", true}, {"HTTP://example.org", true},
      {"mailto:someone@example.org", true}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},       {"-https://x", false},
      {"https://x\ny", false},              {"https://x\x7f", false},
      {"", false},                          {"https:", false},
      {"ftp://example.org", false},
  };
  for (const Case& c : cases) EXPECT_EQ(link_address_allowed(c.address), c.allowed) << c.address;
  EXPECT_FALSE(open_address_externally("--help"));
  EXPECT_FALSE(open_address_externally("/bin/sh"));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
