#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/test_services.h"
#include "tools/testing/pdf_builder.h"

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

// One page carrying "inner.pdf" (a two-page PDF) in its name tree and
// "run.sh" in a file attachment comment.
std::shared_ptr<const ByteVector> carrier_pdf() {
  const std::shared_ptr<const ByteVector> inner = testing::pdf_bytes(2);
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(inner.pdf) 6 0 R] "
              ">> >> >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [8 0 R] >>");
  b.object(6, "<< /Type /Filespec /F (inner.pdf) /UF (inner.pdf) /EF << /F 7 0 R >> >>");
  b.stream(7, "/Type /EmbeddedFile", as_chars(ByteSpan(*inner)));
  b.object(8, "<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS 9 0 R >>");
  b.object(9, "<< /Type /Filespec /F (run.sh) /EF << /F 10 0 R >> >>");
  b.stream(10, "/Type /EmbeddedFile", "#!/bin/sh\necho hi\n");
  b.trailer("/Root 1 0 R");
  const std::string text = b.build();
  return std::make_shared<const ByteVector>(as_bytes(std::string_view(text)).begin(),
                                            as_bytes(std::string_view(text)).end());
}

TEST(AttachmentOpen, APdfOpensInOneTabAndAnythingElseIsOnlyOfferedForSaving) {
  auto app = AppState::start_services();
  toolkit::Context context;
  app->logic(context);
  ASSERT_TRUE(app->open_pdf_bytes_now("carrier.pdf", std::nullopt, carrier_pdf(), std::nullopt, true));
  const std::uint64_t id = app->tabs()[0].document_id;
  const auto inner = find_attachment_by_name(app->engine(), id, "inner.pdf");
  const auto script = find_attachment_by_name(app->engine(), id, "run.sh");
  ASSERT_TRUE(inner && script);

  app->open_attachment(id, *inner, true);
  ASSERT_EQ(app->tabs().size(), 2u);
  EXPECT_EQ(app->tabs()[1].name, "inner.pdf");
  EXPECT_EQ(app->tabs()[1].page_count, 2u);
  // Asking again brings the same tab forward.
  app->set_active_tab(0);
  app->open_attachment(id, *inner, true);
  EXPECT_EQ(app->tabs().size(), 2u);
  EXPECT_EQ(app->active_tab(), std::optional<std::size_t>(1));

  // The script is never opened or run: it only goes where the save dialog says.
  app->open_attachment_as_pdf(id, *script);
  EXPECT_EQ(app->tabs().size(), 2u);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("attachment-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string target = (folder / "run.sh").string();
  std::vector<std::optional<std::string>> proposed;
  app->set_picker_runner([&](toolkit::PickerKind kind, const toolkit::DialogSettings& settings)
                             -> Expected<std::vector<std::string>, std::string> {
    EXPECT_EQ(kind, toolkit::PickerKind::SaveFile);
    proposed.push_back(settings.file_name);
    return std::vector<std::string>{target};
  });
  app->open_attachment(id, *script, true);
  for (int i = 0; i < 4000 && !std::filesystem::exists(target); ++i) {
    app->logic(context);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(app->tabs().size(), 2u);
  std::ifstream in(target, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "#!/bin/sh\necho hi\n");
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(proposed[0], std::optional<std::string>("run.sh"));
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pdfdrell::ui::app
