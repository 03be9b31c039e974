#include "engine/platform/local_path.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace pdfdrell::platform {
namespace {

using E = LocalPathError;

// The expected text, or the error.
struct Outcome {
  std::optional<std::string> path;
  std::optional<E> error;
  Outcome(const char* p) : path(p) {}  // NOLINT: tables read better without wrappers
  Outcome(E e) : error(e) {}           // NOLINT
};

void expect_outcome(const Expected<std::string, LocalPathError>& got, const Outcome& want) {
  if (want.path) {
    ASSERT_TRUE(got) << "refused: " << message(got.error());
    EXPECT_EQ(*got, *want.path);
  } else {
    ASSERT_FALSE(got) << "accepted as " << *got;
    EXPECT_EQ(got.error(), *want.error) << message(got.error());
  }
}

struct LinkCase {
  std::string_view link;
  std::optional<std::string_view> document;
  Outcome outcome;
};

TEST(ResolveAbsoluteLinkPath, LinksInDocuments) {
  const std::optional<std::string_view> docs = "C:\\Docs\\a.pdf";
  const std::optional<std::string_view> on_share = "\\\\SERVER\\Share\\dir\\d.pdf";
  const LinkCase cases[] = {
      {"other.pdf", docs, "C:\\Docs\\other.pdf"},
      {"..\\x\\y.pdf", docs, "C:\\x\\y.pdf"},
      {"sub/z.pdf", docs, "C:\\Docs\\sub\\z.pdf"},
      {"..\\..\\y.pdf", docs, E::Invalid},  // above the drive root
      {"C:\\Docs\\.\\a.pdf", docs, "C:\\Docs\\a.pdf"},
      {"C:\\Docs\\x\\..\\a.pdf", std::nullopt, "C:\\Docs\\a.pdf"},
      {"c:\\lower.pdf", docs, "c:\\lower.pdf"},  // the drive letter keeps its case
      {"\\top.pdf", docs, "C:\\top.pdf"},
      {"\\top.pdf", on_share, "\\\\SERVER\\Share\\top.pdf"},
      {"\\top.pdf", std::nullopt, E::Invalid},
      // file URLs
      {"file:///C:/Docs/My%20File.pdf", docs, "C:\\Docs\\My File.pdf"},
      {"file://localhost/C|/Docs/My%20File.pdf", docs, "C:\\Docs\\My File.pdf"},
      {"FILE://LocalHost/C:/Docs/My%20File.pdf", std::nullopt, "C:\\Docs\\My File.pdf"},
      {"file://C:/Docs/x.pdf", std::nullopt, "C:\\Docs\\x.pdf"},
      {"file://C|/Docs/x.pdf", std::nullopt, "C:\\Docs\\x.pdf"},
      {"file:///C:/Docs/x.pdf?page=2#frag", std::nullopt, "C:\\Docs\\x.pdf"},
      {"file://example.com/C:/Docs/x.pdf", docs, E::OtherComputer},
      {"file:", docs, E::Invalid},
      {"file://", docs, E::Invalid},
      {"file:rel.pdf", docs, "C:\\Docs\\rel.pdf"},
      {"file:///C:/Docs/caf%C3%A9.pdf", std::nullopt, "C:\\Docs\\caf\xC3\xA9.pdf"},
      {"file:///C:/Docs/%E9t%E9.pdf", std::nullopt, "C:\\Docs\\\xC3\xA9t\xC3\xA9.pdf"},  // 1252
      {"file:///C:/Docs/%80.pdf", std::nullopt, "C:\\Docs\\\xE2\x82\xAC.pdf"},  // euro sign
      {"file:///C:/Docs/%81.pdf", std::nullopt, E::Invalid},  // U+0081
      {"file:///C:/Docs/%09.pdf", std::nullopt, E::Invalid},  // a decoded tab
      {"file:///C:/Docs/100%.pdf", std::nullopt, "C:\\Docs\\100%.pdf"},
      {"file:///C:/Docs/%zz.pdf", std::nullopt, "C:\\Docs\\%zz.pdf"},
      {"file:///C:/Docs/a%2Fb.pdf", std::nullopt, "C:\\Docs\\a\\b.pdf"},
      {"file:mailto:x", std::nullopt, E::NotFilePath},
      {"file:///mailto:x", std::nullopt, E::Invalid},  // a colon inside a component
      // other schemes and devices
      {"mailto:someone@example.com", docs, E::NotFilePath},
      {"https://example.com/a.pdf", docs, E::NotFilePath},
      {"x-my.app+1:go", docs, E::NotFilePath},
      {"CON:x", docs, E::Device},
      {"com1.txt:x", docs, E::Device},
      {"C:\\Docs\\NUL.txt", docs, E::Device},
      {"C:\\Docs\\com1", docs, E::Device},
      {"C:\\Docs\\LPT\xC2\xB2", docs, E::Device},
      {"C:\\Docs\\nul .pdf", docs, E::Device},
      {"\\\\.\\C:\\x", docs, E::Device},
      {"\\\\?\\GLOBALROOT\\x", docs, E::Device},
      {"\\??\\C:\\x", docs, E::Device},
      {"C:\\Docs\\a:b.pdf", docs, E::Invalid},
      {"C:\\Docs\\...\\a.pdf", docs, E::Invalid},
      {"C:\\Docs\\. .\\a.pdf", docs, E::Invalid},
      {"C:\\Docs\\a\tb.pdf", docs, E::Invalid},
      {"C:\\Docs\\a\xE2\x88\x95" "b.pdf", docs, E::Invalid},  // U+2215 division slash
      {"C:\\Docs\\a\xEF\xBC\xBC" "b.pdf", docs, E::Invalid},  // U+FF3C
      {"C:\\Docs\\\xFF.pdf", docs, E::Invalid},               // not UTF-8
      {"", docs, E::Invalid},
      // verbatim paths
      {"\\\\?\\C:\\Docs\\a.pdf", docs, "\\\\?\\C:\\Docs\\a.pdf"},
      {"\\\\?\\C:\\Docs\\.\\a.pdf", docs, E::Invalid},
      {"\\\\?\\C:\\Docs\\..\\a.pdf", docs, E::Invalid},
      {"\\\\?\\C:\\Docs\\\\a.pdf", docs, E::Invalid},
      {"\\\\?\\C:\\Docs/a.pdf", docs, E::Invalid},
      {"\\\\?\\C:\\Docs\\", docs, "\\\\?\\C:\\Docs"},
      {"\\\\?\\C:", docs, E::Device},
      // other computers
      {"\\\\server\\share\\a.pdf", docs, E::OtherComputer},
      {"\\\\server\\other\\a.pdf", on_share, E::OtherComputer},
      {"\\\\elsewhere\\Share\\a.pdf", on_share, E::OtherComputer},
      {"\\\\Server\\share\\a.pdf", "\\\\SERVER\\Share\\d.pdf", "\\\\Server\\share\\a.pdf"},
      {"//server/share/a.pdf", "\\\\SERVER\\Share\\d.pdf", "\\\\server\\share\\a.pdf"},
      {"\\\\?\\UNC\\server\\share\\a.pdf", "\\\\server\\share\\d.pdf",
       "\\\\?\\UNC\\server\\share\\a.pdf"},
      {"\\\\.\\UNC\\server\\share\\a.pdf", "\\\\server\\share\\d.pdf", "\\\\server\\share\\a.pdf"},
      {"..\\up.pdf", on_share, "\\\\SERVER\\Share\\up.pdf"},
      {"..\\..\\up.pdf", on_share, E::Invalid},
      {"\\\\server", docs, E::OtherComputer},
      {"\\\\server\\", docs, E::OtherComputer},
      // drive-relative links
      {"D:x.pdf", "D:\\Docs\\a.pdf", "D:\\Docs\\x.pdf"},
      {"d:x.pdf", "D:\\Docs\\a.pdf", "D:\\Docs\\x.pdf"},
      {"D:x.pdf", docs, E::Invalid},
      {"C:", docs, "C:\\Docs"},
      {"other.pdf", std::nullopt, E::Invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.link << " in " << c.document.value_or("<none>"));
    expect_outcome(resolve_absolute_link_path(c.link, c.document), c.outcome);
  }
}

TEST(ResolveLinkPath, RelativeResultsWithoutAnchor) {
  const LinkCase cases[] = {
      {"other.pdf", std::nullopt, "other.pdf"},
      {"a\\..\\b.pdf", std::nullopt, "b.pdf"},
      {"..\\..\\x.pdf", std::nullopt, "..\\..\\x.pdf"},  // unrooted: ".." stays
      {"a\\..", std::nullopt, "."},
      {"./a//b/", std::nullopt, "a\\b"},
      {"D:x.pdf", "C:\\Docs\\a.pdf", "D:x.pdf"},
      {"\\top.pdf", std::nullopt, "\\top.pdf"},
      {"\\top.pdf", "D:rel\\a.pdf", "\\top.pdf"},  // a drive-relative folder is not rooted
      {"a.pdf", "dir\\doc.pdf", "dir\\a.pdf"},
      {"..\\..\\a.pdf", "dir\\doc.pdf", "..\\a.pdf"},
      {"..\\a.pdf", "\\??\\doc.pdf", E::Device},  // the document path's error, for relative links
      {"C:\\a.pdf", "\\??\\doc.pdf", "C:\\a.pdf"},
      {"\\\\server\\share\\a.pdf", std::nullopt, E::OtherComputer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.link << " in " << c.document.value_or("<none>"));
    expect_outcome(resolve_link_path(c.link, c.document), c.outcome);
  }
}

TEST(ResolveLinkPath, DocumentPathThatIsNotUnicode) {
  const std::string_view document = "/home/u/\xFF\xFE/doc.pdf";
  const LinkCase cases[] = {
      {"a.pdf", document, "/home/u/\xFF\xFE/a.pdf"},
      {"./x/../b.pdf", document, "/home/u/\xFF\xFE/b.pdf"},
      {"../../../c.pdf", document, "/c.pdf"},
      {"../../../../c.pdf", document, E::Invalid},
      // other prefixes are taken as if there were no document
      {"C:\\x.pdf", document, "C:\\x.pdf"},
      {"\\x.pdf", document, "\\x.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    expect_outcome(resolve_link_path(c.link, c.document), c.outcome);
  }
  expect_outcome(resolve_absolute_link_path("a.pdf", document), "/home/u/\xFF\xFE/a.pdf");
}

TEST(ParseWindowsPath, PrefixesAndComponents) {
  using K = PathPrefixKind;
  struct Case {
    std::string_view text;
    bool strict;
    PathPrefix prefix;
    std::vector<std::string> components;
  };
  const Case cases[] = {
      {"", true, {}, {}},
      {"a\\b/c", true, {}, {"a", "b", "c"}},
      {"\\a\\b", true, {K::RootRelative, 0, {}, {}, false}, {"a", "b"}},
      {"C:a\\b", true, {K::DriveRelative, 'C', {}, {}, false}, {"a", "b"}},
      {"C:", true, {K::DriveRelative, 'C', {}, {}, false}, {}},
      {"C:\\a\\.\\..\\b", true, {K::DriveAbsolute, 'C', {}, {}, false}, {"a", ".", "..", "b"}},
      {"\\\\?\\C:\\a\\b\\", true, {K::VerbatimDrive, 'C', {}, {}, false}, {"a", "b"}},
      {"\\\\server\\share\\a", true, {K::Unc, 0, "server", "share", false}, {"a"}},
      {"\\\\?\\UNC\\server\\share\\a", true, {K::Unc, 0, "server", "share", true}, {"a"}},
      {"//?/unc/server/share/a", true, {K::Unc, 0, "server", "share", false}, {"a"}},
      // Without checks a document path may hold what a link may not.
      {"C:\\con\\a:b\\...", false, {K::DriveAbsolute, 'C', {}, {}, false}, {"con", "a:b", "..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_windows_path(c.text, c.strict);
    ASSERT_TRUE(parsed) << message(parsed.error());
    EXPECT_EQ(parsed->prefix, c.prefix);
    EXPECT_EQ(parsed->components, c.components);
  }
  struct Refusal {
    std::string_view text;
    bool strict;
    LocalPathError error;
  };
  const Refusal refusals[] = {
      {"C:\\con", true, E::Device},
      {"\\\\?\\C:\\a\\.\\b", false, E::Invalid},  // verbatim rules hold without checks too
      {"\\\\?\\X", false, E::Device},
      {"\\\\?", false, E::Device},
      {"\\\\.", false, E::Device},
      {"\\??", false, E::Device},
      {"\\??\\", false, E::Device},
      {"\\\\\\share", false, E::OtherComputer},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.text);
    const auto parsed = parse_windows_path(r.text, r.strict);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), r.error);
  }
}

TEST(ReservedDeviceNames, Table) {
  struct Case {
    std::string_view component;
    bool reserved;
  };
  const Case cases[] = {
      {"CON", true},        {"con", true},          {"Aux.txt", true},     {"NUL .pdf", true},
      {"nul:stream", true}, {"CONIN$", true},       {"conout$.x", true},   {"PRN", true},
      {"COM0", true},       {"lpt9", true},         {"COM\xC2\xB9", true}, {"LPT\xC2\xB3", true},
      {"COM10", false},     {"COM", false},         {"LPTx", false},       {"CONSOLE", false},
      {"NULL", false},      {" CON", false},        {"COM\xC2\xB4", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(is_reserved_device_name(c.component), c.reserved);
  }
}

TEST(LocalPathError, Texts) {
  EXPECT_EQ(message(E::OtherComputer), "the path is on another computer");
  EXPECT_EQ(message(E::Device), "the path names a device, not a file");
  EXPECT_EQ(message(E::NotFilePath), "the link is not a file path");
  EXPECT_EQ(message(E::Invalid), "the path is not valid");
}

}  // namespace
}  // namespace pdfdrell::platform
