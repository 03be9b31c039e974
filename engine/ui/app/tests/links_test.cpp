#include "engine/ui/app/links.h"

#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {
namespace {

using Kind = LinkCheckError::Kind;

TEST(Links, AddressChecks) {
  struct Case {
    std::string address;
    std::optional<Kind> refused;  // none: accepted
  };
  const std::string host = "https://example.com/";
  const Case cases[] = {
      {"https://example.com/a?b=c#d", std::nullopt},
      {"HTTP://user@example.com:8080/x", std::nullopt},
      {"http://[::1]:80/", std::nullopt},
      {"mailto:someone@example.com?subject=Hi", std::nullopt},
      {"", Kind::Empty},
      {" \t\n", Kind::Empty},
      {host + std::string(2048 - host.size(), 'a'), std::nullopt},
      {host + std::string(2049 - host.size(), 'a'), Kind::TooLong},
      {"https://exa\u200bmple.com/", Kind::Hidden},
      {"https://example.com/\u202egnp.exe", Kind::Hidden},
      {"https://example.com/\x01", Kind::Hidden},
      {"https://example.com/\xff", Kind::Hidden},
      {"example.com", Kind::NotComplete},
      {"1http://example.com", Kind::NotComplete},
      {"ht_tp://example.com", Kind::NotComplete},
      {"https:example.com", Kind::NotComplete},
      {"https:///path", Kind::NotComplete},
      {"https://exa mple.com/", Kind::NotComplete},
      {"https://example.com:80x/", Kind::NotComplete},
      {"mailto:", Kind::NotComplete},
      {"javascript:alert(1)", Kind::OtherScheme},
      {"file:///etc/passwd", Kind::OtherScheme},
      {"mailto:a@example.com?attach=/etc/passwd", Kind::AsksToAttach},
      {"mailto:a@example.com?subject=x&Insert=~/.ssh/id_rsa", Kind::AsksToAttach},
      {"mailto:a@example.com%3Fattach%3D%2Fetc%2Fpasswd", Kind::AsksToAttach},
      {"mailto:a@example.com%253Fattachment%253Dx", Kind::AsksToAttach},  // encoded twice
      {"mailto:a@example.com?subject==?utf-8?B?SGk=?=", Kind::EncodedText},
      {"mailto:a@example.com?body=a\\nb", Kind::EncodedText},
  };
  for (const Case& c : cases) {
    const auto checked = check_link_address(c.address);
    SCOPED_TRACE(c.address.substr(0, 80));
    if (!c.refused) {
      EXPECT_TRUE(checked) << checked.error().text();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().kind, *c.refused) << checked.error().text();
    }
  }
  EXPECT_EQ(check_link_address("  https://example.com/ \n").value(), "https://example.com/");
  const auto long_one = check_link_address(host + std::string(2049 - host.size(), 'a'));
  EXPECT_EQ(long_one.error().text(), "the address is 2049 characters long");
  EXPECT_EQ(check_link_address("JavaScript:x").error().text(), "it is a \u201cjavascript:\u201d address");
}

TEST(Links, RefusalsNameTheAskerAndAcceptedAddressesWaitForConfirmation) {
  AppState app;
  app.request_open_link("file:///etc/passwd", LinkAsker::Button);
  ASSERT_TRUE(app.notice());
  EXPECT_EQ(app.notice()->text,
            "A button in this document tried to open an address Quib Rado won't open: it is a "
            "\u201cfile:\u201d address. Only web (http, https) and email (mailto) links open from documents.");
  app.request_open_link("mailto:a@example.com?attach=x", LinkAsker::Script);
  EXPECT_EQ(app.notice()->text,
            "A script in this document tried to open an address Quib Rado won't open: it asks your "
            "email app to attach or insert a file from your computer.");
  EXPECT_FALSE(app.link_confirmation());

  app.request_open_link("  https://example.com/one ", LinkAsker::Link);
  ASSERT_TRUE(app.link_confirmation());
  EXPECT_EQ(app.link_confirmation()->address, "https://example.com/one");
  // While one is showing, another request is dropped.
  app.request_open_link("https://example.com/two", LinkAsker::Link);
  EXPECT_EQ(app.link_confirmation()->address, "https://example.com/one");
  app.link_confirmation().reset();
  app.pdf_link_confirmation_pending() = true;
  app.request_open_link("https://example.com/three", LinkAsker::Link);
  EXPECT_FALSE(app.link_confirmation());
}

}  // namespace
}  // namespace pdfdrell::ui::app
