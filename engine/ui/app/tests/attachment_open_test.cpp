#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/test_services.h"

namespace pdfdrell::ui::app {
namespace {

TEST(AttachmentOpen, FileNamesAreSafe) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"report.pdf", "report.pdf"}, {"../../etc/passwd", "passwd"}, {"C:\\x\\a:b?.txt", "a_b_.txt"},
      {"tab\there", "tab_here"},    {"  ", "attachment"},           {"..", "attachment"},
      {"dots...", "dots"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(attachment_file_name(in), out) << in;
}

TEST(AttachmentOpen, AGoneDocumentOrAttachmentDoesNothing) {
  AppState app;
  ASSERT_TRUE(app.open_pdf_bytes_now("a.pdf", std::nullopt, testing::pdf_bytes(1), std::nullopt, true));
  const std::uint64_t id = app.tabs()[0].document_id;
  EXPECT_EQ(find_attachment_by_name(app.engine(), id, "x.pdf"), std::nullopt);
  EXPECT_EQ(find_attachment_by_name(app.engine(), id + 5, "x.pdf"), std::nullopt);
  app.open_attachment(id, 0, true);
  app.open_attachment(id + 5, 0, true);
  app.open_attachment_as_pdf(id, 0);
  EXPECT_FALSE(app.notice());
  EXPECT_EQ(app.tabs().size(), 1u);
}

}  // namespace
}  // namespace pdfdrell::ui::app
