#include "engine/platform/printer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/detail/printer_rules.h"
#include "engine/platform/tests/temp_folder.h"

namespace pdfdrell::platform {
namespace {

ByteVector driver_block(std::size_t length, std::uint16_t public_part, std::uint16_t private_part) {
  ByteVector block(length, 0xAB);
  if (length >= 70) block[68] = public_part & 0xFF, block[69] = public_part >> 8;
  if (length >= 72) block[70] = private_part & 0xFF, block[71] = private_part >> 8;
  return block;
}

TEST(PrinterSettings, DriverBlocksAreCheckedBeforeUse) {
  struct Case {
    std::size_t returned;  // bytes in the driver's buffer
    std::size_t reported;  // the size the driver asked for
    std::uint16_t public_part, private_part;
    std::size_t kept;  // 0: refused
    std::string_view refusal;
  };
  const Case cases[] = {
      {220, 220, 220, 0, 220, ""},
      {260, 260, 220, 40, 260, ""},
      {300, 300, 220, 40, 260, ""},  // cut to the declared sizes
      {300, 240, 220, 40, 0, kSettingsDamagedText},  // only 240 of 260 declared bytes
      {220, 220, 220, 16, 0, kSettingsDamagedText},  // not shortened: 236 is more than 220
      {150, 150, 150, 0, 0, kSettingsDamagedText},
      {70, 70, 70, 0, 0, kSettingsTooShortText},
      {10, 10, 0, 0, 0, kSettingsTooShortText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.returned << "/" << c.public_part << "+" << c.private_part);
    const ByteVector output = driver_block(c.returned, c.public_part, c.private_part);
    const auto block = detail::take_driver_block(output, c.reported);
    if (c.kept != 0) {
      ASSERT_TRUE(block) << block.error().text;
      EXPECT_EQ(block->size(), c.kept);
    } else {
      ASSERT_FALSE(block);
      EXPECT_EQ(block.error().kind, PrinterErrorKind::Settings);
      EXPECT_EQ(block.error().text, c.refusal);
    }
  }
  // Over 1 MiB is damaged even when the sizes agree.
  ByteVector huge = driver_block(kMaxPrinterSettingsBytes + 4, 0xFFFF, 0);
  const std::size_t extra = huge.size() - 0xFFFF;
  huge[70] = extra & 0xFF, huge[71] = (extra >> 8) & 0xFF;
  EXPECT_FALSE(check_printer_settings(huge));
}

TEST(PrinterMetrics, DeviceFiguresInPoints) {
  detail::DeviceCaps caps;
  caps.logpixelsx = 600, caps.logpixelsy = 300;
  caps.horzres = 4800, caps.vertres = 3000;
  caps.physical_width = 5100, caps.physical_height = 3300;
  caps.physical_offset_x = 150, caps.physical_offset_y = 150;
  const auto m = detail::metrics_from_caps(caps);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (PrinterPageMetrics{18, 36, 576, 720, 612, 792, 600, 300}));

  caps.physical_width = 0;  // unknown paper: the printable area stands in
  const auto unknown_paper = detail::metrics_from_caps(caps);
  ASSERT_TRUE(unknown_paper);
  EXPECT_EQ(unknown_paper->paper_width, 576);
  EXPECT_EQ(unknown_paper->paper_height, 720);

  for (auto [x, y] : {std::pair{0, 300}, std::pair{600, -1}}) {
    caps.logpixelsx = x, caps.logpixelsy = y;
    const auto none = detail::metrics_from_caps(caps);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind, PrinterErrorKind::Printer);
    EXPECT_EQ(none.error().text, "the printer reported no resolution");
  }
}

TEST(PrinterNames, SystemEncodingAndMessages) {
  const auto name = detail::printer_name_utf16("B\xC3\xBCro \xF0\x9F\x96\xA8");
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, std::u16string(u"B\u00FCro \U0001F5A8") + u'\0');
  const auto nul = detail::printer_name_utf16(std::string_view("a\0b", 3));
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error().kind, PrinterErrorKind::Settings);
  EXPECT_EQ(nul.error().text, "a name contains a NUL character");

  EXPECT_EQ(detail::utf16_to_utf8(u"Office\u00A0Laser"), "Office\xC2\xA0Laser");
  EXPECT_EQ(detail::utf16_to_utf8(std::u16string_view(u"A\0B", 3)), "A");
  EXPECT_EQ(detail::utf16_to_utf8(std::u16string(1, char16_t{0xD800}) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(detail::utf16_to_utf8(std::u16string(40000, u'p')).size(), 32768u);

  EXPECT_EQ(detail::refused_settings("Office").text,
            "printer \xE2\x80\x9C" "Office\xE2\x80\x9D refused these settings; choose Print "
            "Settings\xE2\x80\xA6 again");
  EXPECT_EQ(detail::printer_call_failed("opening the printer", "Access is denied. (os error 5)").text,
            "opening the printer failed: Access is denied. (os error 5)");
}

TEST(PrinterQueries, UnsupportedWithoutWindowsPrinting) {
  const auto settings = open_printer_settings("Office", std::nullopt, std::nullopt, false);
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error().kind, PrinterErrorKind::Unsupported);
  EXPECT_EQ(settings.error().text, "printing to a printer needs Windows here");
  const auto dc = create_printer_dc("Office", std::nullopt);
  ASSERT_FALSE(dc);
  EXPECT_EQ(dc.error().kind, PrinterErrorKind::Unsupported);
  const auto metrics = read_page_metrics(PrinterDc{});
  ASSERT_FALSE(metrics);
  EXPECT_EQ(metrics.error().kind, PrinterErrorKind::Unsupported);
}

TEST(DefaultPrinter, LpstatAnswers) {
  struct Case {
    std::string_view output;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"system default destination: Office_Laser\n", "Office_Laser"},
      {"scheduler is running\nsystem default destination: HP\n", "HP"},
      {"no system default destination\n", std::nullopt},
      {"system default destination: \n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(detail::parse_lpstat_default(c.output), c.name);
  }
}

TEST(DefaultPrinter, AsksTheProgramWithArgumentsNotAShell) {
  test_support::TempFolder folder;
  const auto program = folder / "lpstat";
  // Prints its arguments back, so the test sees exactly what it was given.
  test_support::write_file(program,
                           "#!/bin/sh\n"
                           "[ \"$#\" = 1 ] && [ \"$1\" = -d ] && [ \"$LC_ALL\" = C ] || exit 3\n"
                           "echo \"system default destination: Office Laser\"\n");
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  EXPECT_EQ(detail::query_lpstat_default(program), "Office Laser");

  test_support::write_file(program, "#!/bin/sh\necho 'system default destination: X'\nexit 1\n");
  EXPECT_EQ(detail::query_lpstat_default(program), std::nullopt);
  EXPECT_EQ(detail::query_lpstat_default(folder / "missing"), std::nullopt);
}

// The program run is the system's own, at a fixed path: a folder put first
// in PATH (or any other variable) cannot put another program in its place.
TEST(DefaultPrinter, TheProgramNeverComesFromTheEnvironment) {
  test_support::TempFolder folder;
  const auto marker = folder / "ran";
  test_support::write_file(folder / "lpstat", "#!/bin/sh\ntouch '" + marker.string() +
                                                  "'\necho 'system default destination: Planted'\n");
  ASSERT_EQ(::chmod((folder / "lpstat").c_str(), 0700), 0);
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "";
  ::setenv("PATH", folder.path().c_str(), 1);
  ::setenv("SystemRoot", folder.path().c_str(), 1);
  const std::optional<std::string> name = default_printer_name();
  ::setenv("PATH", saved.c_str(), 1);
  ::unsetenv("SystemRoot");
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_NE(name, std::optional<std::string>("Planted"));
}

}  // namespace
}  // namespace pdfdrell::platform
