// Textures of the window: images uploaded to the GPU under a name, owned by
// a handle that frees them when it is dropped, and the textured meshes that
// draw them.
//
// The uploader behind the handles is an interface so that code which keeps
// textures (the page-image cache above all) can be tested without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::ui::toolkit {

// The GPU's name of a texture (Dear ImGui's ImTextureID holds it).
using TextureId = std::uint64_t;

// Uploads and frees textures. Runs on the UI thread only.
class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  // Pixels are premultiplied RGBA, red in the lowest byte, rows from the
  // top; exactly width * height of them. Nothing when the texture could not
  // be made (no context, a side of 0 or past the largest side).
  virtual std::optional<TextureId> upload(std::string_view name, std::uint32_t width,
                                          std::uint32_t height,
                                          std::span<const std::uint32_t> pixels) = 0;
  virtual void release(TextureId id) = 0;
  // The largest side of a texture the GPU accepts.
  virtual std::uint32_t max_texture_side() const = 0;
};

// One texture with one owner; freed when the handle is dropped or reset.
class Texture {
 public:
  Texture() = default;
  Texture(std::shared_ptr<TextureUploader> owner, TextureId id, std::uint32_t width,
          std::uint32_t height, std::string name);
  ~Texture() { reset(); }
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  explicit operator bool() const noexcept { return owner_ != nullptr; }
  TextureId id() const noexcept { return id_; }
  std::uint32_t width() const noexcept { return width_; }
  std::uint32_t height() const noexcept { return height_; }
  // width * height * 4, saturating.
  std::uint64_t bytes() const noexcept;
  const std::string& name() const noexcept { return name_; }

  void reset() noexcept;

 private:
  std::shared_ptr<TextureUploader> owner_;
  TextureId id_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::string name_;
};

// Uploads through `uploader`; nothing without one or when it refuses.
std::optional<Texture> load_texture(const std::shared_ptr<TextureUploader>& uploader,
                                    std::string name, std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint32_t> pixels);

// The window's own uploader (OpenGL). Once closed, before the GL context
// goes away, it uploads nothing and frees nothing.
class GlTextureUploader final : public TextureUploader {
 public:
  explicit GlTextureUploader(std::uint32_t max_side) : max_side_(max_side) {}
  std::optional<TextureId> upload(std::string_view name, std::uint32_t width, std::uint32_t height,
                                  std::span<const std::uint32_t> pixels) override;
  void release(TextureId id) override;
  std::uint32_t max_texture_side() const override { return max_side_; }
  void close() { closed_ = true; }

 private:
  std::uint32_t max_side_;
  bool closed_ = false;
};

// One vertex of a textured mesh: position in points, texture coordinates,
// colour as premultiplied RGBA (red in the lowest byte).
struct TexturedVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  std::uint32_t color = 0xffffffff;
  friend bool operator==(const TexturedVertex&, const TexturedVertex&) = default;
};

struct TexturedMesh {
  TextureId texture = 0;
  std::vector<TexturedVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles
  // The texture's pixels are premultiplied (every image we upload is).
  bool premultiplied = true;
};

// Where textured meshes go: the window's draw lists, or a recorder in tests.
class MeshPainter {
 public:
  virtual ~MeshPainter() = default;
  virtual void add_mesh(TexturedMesh mesh) = 0;
};

// Draws into the draw list of the current Dear ImGui window, inside its
// clip rectangle. Only during a pass.
class WindowMeshPainter final : public MeshPainter {
 public:
  void add_mesh(TexturedMesh mesh) override;
};

// Keeps the meshes it is given, for tests and for painting later.
class MeshRecorder final : public MeshPainter {
 public:
  void add_mesh(TexturedMesh mesh) override { meshes.push_back(std::move(mesh)); }
  std::vector<TexturedMesh> meshes;
};

}  // namespace pdfdrell::ui::toolkit
