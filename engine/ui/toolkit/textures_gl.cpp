// The window's textures on the OpenGL context of the shell, and meshes drawn
// through Dear ImGui's draw lists.
#define GL_GLEXT_PROTOTYPES
#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include "engine/ui/toolkit/textures.h"
#include "imgui.h"

namespace pdfdrell::ui::toolkit {
namespace {

// Our images are premultiplied; Dear ImGui's renderer blends straight
// alpha. The callback switches the blend for the meshes that follow, and
// ImDrawCallback_ResetRenderState puts the renderer's own state back.
void premultiplied_blend(const ImDrawList*, const ImDrawCmd*) {
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

std::optional<TextureId> GlTextureUploader::upload(std::string_view, std::uint32_t width,
                                                   std::uint32_t height,
                                                   std::span<const std::uint32_t> pixels) {
  if (closed_ || width == 0 || height == 0 || width > max_side_ || height > max_side_) {
    return std::nullopt;
  }
  if (pixels.size() != std::uint64_t{width} * height) return std::nullopt;
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return std::nullopt;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Each pixel's bytes in memory are red, green, blue, alpha.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const GLenum error = glGetError();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (error != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return std::nullopt;
  }
  return TextureId{name};
}

void GlTextureUploader::release(TextureId id) {
  if (closed_ || id == 0) return;
  const GLuint name = static_cast<GLuint>(id);
  glDeleteTextures(1, &name);
}

void WindowMeshPainter::add_mesh(TexturedMesh mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty()) return;
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (list == nullptr) return;
  // Dear ImGui 1.86 indexes with 16 bits.
  if (mesh.vertices.size() > 0xffff) return;
  for (std::uint32_t index : mesh.indices) {
    if (index >= mesh.vertices.size()) return;
  }
  if (mesh.premultiplied) list->AddCallback(premultiplied_blend, nullptr);
  list->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(mesh.texture)));
  list->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
  const ImDrawIdx base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
  for (const TexturedVertex& v : mesh.vertices) {
    list->PrimWriteVtx(ImVec2(v.x, v.y), ImVec2(v.u, v.v), v.color);
  }
  for (std::uint32_t index : mesh.indices) {
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
  }
  list->PopTextureID();
  if (mesh.premultiplied) list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

}  // namespace pdfdrell::ui::toolkit
