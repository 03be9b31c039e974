#include "engine/ui/toolkit/textures.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#define GLFW_INCLUDE_NONE
#include <GL/gl.h>

#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"
#include "imgui.h"

namespace pdfdrell::ui::toolkit {
namespace {

class CountingUploader final : public TextureUploader {
 public:
  std::optional<TextureId> upload(std::string_view, std::uint32_t, std::uint32_t,
                                  std::span<const std::uint32_t>) override {
    ++live;
    return ++next;
  }
  void release(TextureId) override { --live; }
  std::uint32_t max_texture_side() const override { return 64; }
  int live = 0;
  TextureId next = 0;
};

TEST(Textures, HandlesFreeOnceWhenDroppedOrMoved) {
  auto uploader = std::make_shared<CountingUploader>();
  const std::vector<std::uint32_t> pixels(6, 0);
  {
    auto a = load_texture(uploader, "a", 2, 3, pixels);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes(), 24u);
    EXPECT_EQ(uploader->live, 1);
    Texture b = std::move(*a);
    EXPECT_FALSE(*a);
    EXPECT_EQ(b.name(), "a");
    Texture c;
    c = std::move(b);
    EXPECT_EQ(uploader->live, 1);
    auto d = load_texture(uploader, "d", 3, 2, pixels);
    c = std::move(*d);  // the texture held before is freed
    EXPECT_EQ(uploader->live, 1);
  }
  EXPECT_EQ(uploader->live, 0);
  // Pixels that do not match the size, or no uploader at all.
  EXPECT_FALSE(load_texture(uploader, "x", 4, 4, pixels));
  EXPECT_FALSE(load_texture(nullptr, "x", 2, 3, pixels));
  Context context;
  EXPECT_FALSE(context.load_texture("x", 2, 3, pixels));
  EXPECT_EQ(context.max_texture_side(), 0u);
}

// Uploads a texture, draws it over the left half of the window and reads the
// window back.
struct Seen {
  std::uint32_t max_side = 0;
  bool uploaded = false;
  bool too_big = true;
  unsigned char left[4] = {}, right[4] = {};
  GLenum gl_error = 0;
};

class TextureApp : public App {
 public:
  explicit TextureApp(Seen& seen) : seen_(seen) {}
  void ui(Context& context) override {
    const std::uint64_t pass = context.pass_number();
    context.request_repaint();
    if (pass == 2) {
      const std::uint32_t max_side = context.max_texture_side();
      seen_.max_side = max_side;
      // Premultiplied half-transparent red: drawn over the black clear colour
      // it must stay (128, 0, 0), not (64, 0, 0).
      const std::vector<std::uint32_t> pixels(16, 0x80000080);
      texture = context.load_texture("probe", 4, 4, pixels);
      seen_.uploaded = texture.has_value();
      seen_.too_big = context.load_texture("big", max_side + 1, 1,
                                     std::vector<std::uint32_t>(std::size_t{max_side} + 1)).has_value();
    }
    if (texture) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("canvas", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                       ImGuiWindowFlags_NoInputs);
      TexturedMesh mesh;
      mesh.texture = texture->id();
      const float w = ImGui::GetIO().DisplaySize.x / 2, h = ImGui::GetIO().DisplaySize.y;
      mesh.vertices = {{0, 0, 0, 0}, {w, 0, 1, 0}, {w, h, 1, 1}, {0, h, 0, 1}};
      mesh.indices = {0, 1, 2, 0, 2, 3};
      WindowMeshPainter painter;
      painter.add_mesh(mesh);
      ImGui::End();
    }
    if (pass == 6) {
      // The last frame drawn: under Xvfb (llvmpipe) the back buffer keeps it
      // after the swap, unlike the front buffer, which reads back empty.
      glReadBuffer(GL_BACK);
      glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, seen_.left);
      glReadPixels(600, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, seen_.right);
      seen_.gl_error = glGetError();
      texture.reset();
      context.send({ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
    }
  }
  std::array<float, 4> clear_color() const override { return {0, 0, 0, 1}; }

  std::optional<Texture> texture;

 private:
  Seen& seen_;
};

TEST(Textures, UploadedImagesAreDrawnPremultiplied) {
  if (!testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  testing::XvfbServer xvfb;
  ASSERT_TRUE(xvfb.start());
  WindowOptions options;
  options.title = "textures";
  options.inner_width = 640;
  options.inner_height = 480;
  options.max_passes = 20;
  Seen seen;
  auto result = run_native("textures", options, [&](CreationContext&)
                               -> Expected<std::unique_ptr<App>, std::string> {
    return std::unique_ptr<App>(std::make_unique<TextureApp>(seen));
  });
  ASSERT_TRUE(result) << result.error().debug_description();
  EXPECT_GE(seen.max_side, 2048u);
  EXPECT_TRUE(seen.uploaded);
  EXPECT_FALSE(seen.too_big);
  EXPECT_EQ(seen.gl_error, static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_NEAR(seen.left[0], 128, 2);
  EXPECT_EQ(seen.left[1], 0);
  EXPECT_EQ(seen.right[0], 0);
}

}  // namespace
}  // namespace pdfdrell::ui::toolkit
