#include "engine/ui/app/notice.h"

#include <gtest/gtest.h>

namespace pdfdrell::ui::app {
namespace {

// Runs the display's step at `now` and answers the text drawn, if any.
std::optional<std::string> frame(StatusNotice& notice, double now) {
  bool repaint = false;
  if (!notice.advance(now, repaint)) return std::nullopt;
  return notice.current()->text;
}

TEST(StatusNotice, TheLastOfTwoSettersIsDrawnForItsFullTime) {
  StatusNotice notice;
  notice.replace("first");
  notice.replace("second");
  EXPECT_EQ(frame(notice, 10.0), "second");
  EXPECT_EQ(frame(notice, 13.4), "second");
  EXPECT_EQ(frame(notice, 13.6), std::nullopt);
  EXPECT_FALSE(notice.current());
}

TEST(StatusNotice, AReplacedNoticeStartsItsTimeAgain) {
  StatusNotice notice;
  notice.replace("first");
  EXPECT_EQ(frame(notice, 1.0), "first");
  notice.replace("second");
  EXPECT_EQ(frame(notice, 4.0), "second");
  EXPECT_EQ(frame(notice, 7.4), "second");
}

TEST(StatusNotice, ScriptMessagesWaitForTheNoticeAndOverflowIsReported) {
  StatusNotice notice;
  for (int i = 0; i < 103; ++i) {
    notice.queue_script_message({"message " + std::to_string(i), std::nullopt, ScriptMessage::Icon::Warning});
  }
  EXPECT_EQ(notice.queued_script_messages(), kMaxQueuedScriptMessages);
  EXPECT_EQ(notice.left_out_pending(), 3u);
  EXPECT_EQ(frame(notice, 1.0), "message 0");
  ASSERT_TRUE(notice.script_detail());
  EXPECT_EQ(notice.script_detail()->icon, ScriptMessage::Icon::Warning);
  double now = 1.0;
  for (int i = 1; i < 100; ++i) {
    now += 4;
    bool repaint = false;
    notice.advance(now, repaint);  // expires and takes the next at once
    EXPECT_TRUE(repaint);
    EXPECT_EQ(frame(notice, now), "message " + std::to_string(i));
  }
  now += 4;
  bool repaint = false;
  notice.advance(now, repaint);
  EXPECT_EQ(frame(notice, now), "3 more messages from the form's scripts were left out.");
  EXPECT_EQ(notice.left_out_on_display(), 3u);
  EXPECT_EQ(notice.left_out_pending(), 0u);

  // A setter while the report shows: the report is owed again and returns
  // once the new notice has run its course, with messages dropped meanwhile.
  notice.replace("Saved");
  EXPECT_FALSE(notice.script_detail());
  notice.add_left_out(1);
  EXPECT_EQ(notice.left_out_pending(), 4u);
  EXPECT_EQ(frame(notice, now + 1), "Saved");
  notice.advance(now + 5, repaint);
  EXPECT_TRUE(repaint);
  EXPECT_EQ(frame(notice, now + 5), "4 more messages from the form's scripts were left out.");
}

TEST(StatusNotice, LeftOutCountSaturates) {
  StatusNotice notice;
  notice.add_left_out(UINT64_MAX - 1);
  notice.add_left_out(5);
  EXPECT_EQ(notice.left_out_pending(), UINT64_MAX);
  EXPECT_EQ(frame(notice, 1.0), "18446744073709551615 more messages from the form's scripts were left out.");
  notice.replace("x");
  notice.add_left_out(7);
  EXPECT_EQ(notice.left_out_pending(), UINT64_MAX);
  StatusNotice single;
  single.add_left_out(1);
  EXPECT_EQ(frame(single, 1.0), "1 more message from the form's scripts was left out.");
}

}  // namespace
}  // namespace pdfdrell::ui::app
