#include "apps/pdfdrell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/pdfdrell/tests/capture_log.h"

namespace pdfdrell::startup {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

StartupOptions parse(std::vector<std::string> args) { return parse_command_line(args); }

TEST(CommandLine, ArgumentsBecomeOptionsSettingsAndFiles) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;
    Settings settings;
  };
  const Case cases[] = {
      {{}, {}, {}},
      {{"a.pdf", "--page", "3", "b.pdf"}, {"a.pdf", "b.pdf"}, {{"page", "3"}}},
      {{"a.pdf", "--page"}, {"a.pdf"}, {{"page", ""}}},
      {{"--", "a.pdf"}, {}, {{"", "a.pdf"}}},
      {{"--zoom=150", "a.pdf"}, {}, {{"zoom=150", "a.pdf"}}},
      {{"----page", "1", "---x", "2"}, {}, {{"page", "1"}, {"-x", "2"}}},
      {{"-x"}, {"-x"}, {}},
      {{"file:///C:/My%20Files/a.pdf"}, {"C:/My Files/a.pdf"}, {}},
      // Switches may stand anywhere and repeat.
      {{"--combine", "a.pdf", "--combine", "b.pdf"}, {"a.pdf", "b.pdf"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const StartupOptions options = parse(c.args);
    EXPECT_EQ(options.files, c.files);
    EXPECT_EQ(options.view_settings, c.settings);
  }
}

TEST(CommandLine, SwitchesControlAndStops) {
  StartupOptions all = parse({"--create-images", "--combine", "--new-window", "--two-paged",
                              "--control", "c.json", "x.png"});
  EXPECT_TRUE(all.create_images && all.combine && all.new_window && all.two_paged);
  EXPECT_EQ(all.control, "c.json");
  EXPECT_EQ(all.files, std::vector<std::string>{"x.png"});

  EXPECT_FALSE(parse({"--control", "c.json", "--control"}).control) << "a missing value drops it";

  // Reading stops at the first of -h, --help and --version.
  const StartupOptions help_first = parse({"a.pdf", "--help", "--version", "b.pdf"});
  EXPECT_TRUE(help_first.show_help);
  EXPECT_FALSE(help_first.show_version);
  EXPECT_EQ(help_first.files, std::vector<std::string>{"a.pdf"});
  const StartupOptions version_first = parse({"--version", "--help"});
  EXPECT_TRUE(version_first.show_version);
  EXPECT_FALSE(version_first.show_help);
  EXPECT_TRUE(parse({"-h"}).show_help);
}

TEST(CommandLine, TwoPagedWithAValueWarnsAndIsDropped) {
  auto& log = testing::CaptureLog::instance();
  log.reset();
  const StartupOptions options = parse({"--two-paged=no", "a.pdf"});
  EXPECT_FALSE(options.two_paged);
  EXPECT_TRUE(options.view_settings.empty());
  EXPECT_EQ(options.files, std::vector<std::string>{"a.pdf"});
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "QuibRado::startup");
  EXPECT_EQ(records[0].message, "--two-paged=no: use --two-paged without a value");
}

TEST(CommandLine, FileUrlsDecodeToLocalPaths) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"file:///C:/My%20Files/a.pdf", "C:/My Files/a.pdf"},
      {"file://localhost/C:/a.pdf", "C:/a.pdf"},
      {"file:///home/me/a%2Fb.pdf", "/home/me/a/b.pdf"},
      {"file:///tmp/%c3%a9t%C3%A9.pdf", "/tmp/\xC3\xA9t\xC3\xA9.pdf"},
      {"file:///tmp/a%+9.pdf", "/tmp/a\t.pdf"},  // "+9" reads as 9
      {"file://server/share/a.pdf", "file://server/share/a.pdf"},
      {"file:///C:/x%2", "C:/x%2"},            // an incomplete escape stays
      {"file:///C:/%E4", "file:///C:/%E4"},    // not UTF-8 once decoded
      {"file://", "file://"},
      {"file:relative.pdf", "file:relative.pdf"},
      {"file://localhost", "file://localhost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(decode_file_url(c.in), c.out);
  }
}

TEST(CommandLine, ArgumentsThatAreNotUtf8AreReplacedNotRefused) {
  char program[] = "pdfdrell";
  char bad[] = "caf\xE9.pdf";
  char good[] = "b.pdf";
  char* argv[] = {program, bad, good, nullptr};
  const auto args = arguments_as_text(3, argv);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "caf\xEF\xBF\xBD.pdf");
  EXPECT_EQ(args[1], "b.pdf");
}

// The text users see from --help, byte for byte.
TEST(CommandLine, UsageTextIsExact) {
  const std::string expected =
      "Usage: pdfdrell [options] [files\xE2\x80\xA6]\n"
      "\n"
      "Opens the files in the PdfDrell desktop app.\n"
      "\n"
      "Options:\n"
      "  --two-paged                 open command-line PDFs in noncontinuous two-page view\n"
      "  --new-window                open a window of its own instead of passing the files to a running PdfDrell\n"
      "  --create-images [images\xE2\x80\xA6]   put the images in one PDF and ask for the page DPI\n"
      "  --combine files\xE2\x80\xA6            add the files to the Combine files tab, of a running PdfDrell if there is one\n"
      "  --control <file>            enable the UI control channel (pdfdrell-cli ui --control <file> \xE2\x80\xA6)\n"
      "  --page N, --zoom 150, --layout continuous, --theme dark, \xE2\x80\xA6\n"
      "                              view settings applied once the files are open\n"
      "  -h, --help                  print this and exit\n"
      "  --version                   print the version and exit\n"
      "\n"
      "To inspect, convert or edit PDFs from a script, use pdfdrell-cli (pdfdrell-cli --help).";
  EXPECT_EQ(usage_text(), expected);
  EXPECT_EQ(usage_text().size(), 909u);
  EXPECT_EQ(version_line(), "Quib Rado 0.21.1");
}

}  // namespace
}  // namespace pdfdrell::startup
