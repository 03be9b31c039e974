#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "apps/pdfdrell/motion.h"
#include "apps/pdfdrell/panic_report.h"
#include "apps/pdfdrell/tests/capture_log.h"
#include "apps/pdfdrell/tests/temp_folder.h"

namespace pdfdrell::startup {
namespace {

TEST(PanicReport, TheReportGoesToTheLogWhenItTakesErrorsOfQuibRado) {
  auto& log = testing::CaptureLog::instance();
  const PanicInfo info{"engine/cos/parser.cpp", 42, "index out of range"};
  struct Case {
    const char* filter;
    std::optional<std::string> trace;
    bool to_log;
  };
  const Case cases[] = {
      {"warn", std::nullopt, true},
      {"off", std::nullopt, false},                      // logging switched off
      {"pdfdrell*=trace,QuibRado=off", std::nullopt, false},  // the filter hides QuibRado
      {"error", std::string("  0: main"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    log.reset(c.filter);
    std::string stderr_text;
    report_panic_to(info, c.trace, [&](std::string_view t) { stderr_text += t; });
    std::string report = "internal error: engine/cos/parser.cpp:42: index out of range";
    if (c.trace) report += "\n" + *c.trace;
    if (c.to_log) {
      ASSERT_EQ(log.records().size(), 1u);
      EXPECT_EQ(log.records()[0].level, log::Level::Error);
      EXPECT_EQ(log.records()[0].target, "QuibRado");
      EXPECT_EQ(log.records()[0].message, report);
      EXPECT_TRUE(stderr_text.empty());
    } else {
      EXPECT_TRUE(log.records().empty());
      EXPECT_EQ(stderr_text, "pdfdrell: " + report + "\n");
    }
  }
  log.reset();
}

TEST(PanicReport, PanicRunsTheHookThenThrowsAndCaughtFaultsAreReportedOnce) {
  auto& log = testing::CaptureLog::instance();
  log.reset();
  install_panic_reporter();
  EXPECT_THROW(panic("broken invariant"), InternalError);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_NE(log.records()[0].message.find("panic_motion_test.cpp:"), std::string::npos);
  EXPECT_TRUE(log.records()[0].message.ends_with(": broken invariant"));

  // A standard-library fault caught at a boundary is reported there; one
  // raised through panic() is not reported twice.
  log.reset();
  try {
    std::vector<int>().at(3);
  } catch (...) {
    report_caught_exception(std::current_exception());
  }
  try {
    panic("once");
  } catch (...) {
    report_caught_exception(std::current_exception());
  }
  EXPECT_EQ(log.records().size(), 2u);
  EXPECT_EQ(panic_message(nullptr), "unknown error");
  set_panic_hook(nullptr);
}

TEST(PanicReportDeathTest, AnExceptionNobodyCatchesIsReportedBeforeTheAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        log::set_max_level(log::Level::Off);
        install_panic_reporter();
        std::thread([] { throw std::runtime_error("lost in a thread"); }).join();
      },
      "pdfdrell: internal error: lost in a thread");
}

TEST(MotionProbe, ChangesAreLoggedOnceAndFailuresKeepTheAnswer) {
  auto& log = testing::CaptureLog::instance();
  log.reset();
  std::vector<Expected<bool, std::string>> answers = {
      true, true, make_unexpected(std::string("no settings")), false, false};
  std::size_t next = 0;
  MotionProbe probe([&] { return answers[next++]; });
  EXPECT_FALSE(probe.remembered_reduce_motion());
  EXPECT_EQ(probe.probe_system_motion(), MotionAnswer::ShowMotion);
  EXPECT_EQ(probe.probe_system_motion(), MotionAnswer::ShowMotion);
  EXPECT_EQ(probe.probe_system_motion(), MotionAnswer::NoAnswer);
  EXPECT_EQ(probe.remembered_reduce_motion(), false);
  EXPECT_EQ(probe.probe_system_motion(), MotionAnswer::ReduceMotion);
  EXPECT_EQ(probe.probe_system_motion(), MotionAnswer::ReduceMotion);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message, "system animation effects: on");
  EXPECT_EQ(records[0].level, log::Level::Info);
  EXPECT_EQ(records[1].message, "system animation effects: no settings");
  EXPECT_EQ(records[1].level, log::Level::Debug);
  EXPECT_EQ(records[2].message, "system animation effects: off");
  EXPECT_EQ(records[2].target, "QuibRado::motion");
}

TEST(MotionProbe, GtkSettingsFile) {
  testing::TempFolder dir;
  struct Case {
    const char* text;
    std::optional<bool> enabled;
  };
  const Case cases[] = {
      {"[Settings]\ngtk-enable-animations=false\n", false},
      {"[Settings]\n gtk-enable-animations = 1\n", true},
      {"[Other]\ngtk-enable-animations=false\n", std::nullopt},
      {"[Settings]\ngtk-theme-name=Adwaita\n", std::nullopt},
      {"[Settings]\ngtk-enable-animations=maybe\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(dir / "settings.ini") << c.text;
    auto read = read_gtk_animation_setting_from(dir / "settings.ini");
    ASSERT_EQ(read.has_value(), c.enabled.has_value());
    if (c.enabled) {
      EXPECT_EQ(*read, *c.enabled);
    }
  }
  EXPECT_FALSE(read_gtk_animation_setting_from(dir / "missing.ini"));
}

}  // namespace
}  // namespace pdfdrell::startup
