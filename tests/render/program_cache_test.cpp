// The program cache: a program is compiled once, kept, and taken back on the next build, drawing
// the same pixels; a kept file the driver cannot use (damaged, another program's) is compiled
// again and replaced; a window started from kept programs compiles nothing and shows the same
// frame as one that compiled them all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "diorama.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "render/framebuffer.h"
#include "render/gl.h"
#include "render/shader.h"
#include "window_fixture.h"

namespace rendertest {
namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
out vec2 vAt;
void main() { vAt = aCorner * 0.5 + 0.5; gl_Position = vec4(aCorner, 0.0, 1.0); }
)";

// A gradient across the target times a colour from a uniform: what it draws depends on the
// interpolated input, the uniform's location and the uniform's value.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vAt;
uniform vec4 uTint;
out vec4 oColor;
void main() { oColor = vec4(vAt, 0.5, 1.0) * uTint; }
)";

class ProgramCache : public WindowTest {
 protected:
  void ConfigureWindow(render::WindowOptions& options) override {
    folder = Rt().Options().saveDir / "programs";
    options.programCache = folder;
  }
  void TearDown() override {
    render::Shader::UseProgramCache({});
    WindowTest::TearDown();
  }

  std::vector<std::filesystem::path> Kept() const {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
    return files;
  }

  /// Builds the probe program (with `fragment`) and draws it over a small target: its pixels, or
  /// empty when it did not build.
  std::vector<uint8_t> Draw(const char* fragment = kFragment) {
    auto built = render::Shader::Build("probe", kVertex, fragment);
    EXPECT_TRUE(built.Ok()) << built.ErrorMessage();
    if (!built) return {};
    render::Shader& shader = built.Value();
    render::Framebuffer target;
    render::FramebufferLayout layout;
    layout.width = 16;
    layout.height = 16;
    layout.depth = false;
    EXPECT_TRUE(target.Ensure(layout).Ok());
    target.Bind();
    glViewport(0, 0, layout.width, layout.height);
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const float corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    shader.Use();
    shader.Set("uTint", Vec4(1.0f, 0.5f, 1.0f, 1.0f));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> pixels(static_cast<size_t>(layout.width * layout.height * 4));
    glReadPixels(0, 0, layout.width, layout.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
  }

  std::filesystem::path folder;
};

TEST_F(ProgramCache, AProgramIsCompiledOnceThenTakenFromTheCacheDrawingTheSame) {
  const auto before = render::Shader::Counts();
  const std::vector<uint8_t> compiled = Draw();
  ASSERT_FALSE(compiled.empty());
  EXPECT_EQ(render::Shader::Counts().compiled, before.compiled + 1);
  const size_t kept = Kept().size();
  EXPECT_GE(kept, 1u) << "the window's programs and the probe are kept in " << folder;

  const std::vector<uint8_t> cached = Draw();
  EXPECT_EQ(render::Shader::Counts().compiled, before.compiled + 1) << "not compiled again";
  EXPECT_EQ(render::Shader::Counts().cached, before.cached + 1);
  EXPECT_EQ(cached, compiled);
  EXPECT_NE(compiled[4 * (8 * 16 + 8)], compiled[4 * (8 * 16 + 15)]) << "the gradient is there";

  // Another program is not mistaken for this one.
  const std::vector<uint8_t> other = Draw(R"(#version 330 core
in vec2 vAt;
uniform vec4 uTint;
out vec4 oColor;
void main() { oColor = vec4(vAt.yx, 0.5, 1.0) * uTint; }
)");
  EXPECT_EQ(render::Shader::Counts().compiled, before.compiled + 2);
  EXPECT_NE(other, compiled);
  EXPECT_EQ(Kept().size(), kept + 1);
}

TEST_F(ProgramCache, AKeptFileTheDriverCannotUseIsCompiledAgainAndReplaced) {
  const auto before = render::Shader::Counts();
  const std::vector<uint8_t> compiled = Draw();
  ASSERT_FALSE(compiled.empty());
  const std::vector<std::filesystem::path> files = Kept();
  struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path&);
  };
  const Damage damages[] = {
      {"the driver's bytes changed",
       [](const std::filesystem::path& path) {
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) / 2));
         const char garbage[16] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
         file.write(garbage, sizeof garbage);
       }},
      {"cut short", [](const std::filesystem::path& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); }},
      {"empty", [](const std::filesystem::path& path) { std::filesystem::resize_file(path, 0); }},
  };
  int compiles = before.compiled + 1;
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    for (const auto& path : files) damage.apply(path);
    EXPECT_EQ(Draw(), compiled);
    EXPECT_EQ(render::Shader::Counts().compiled, ++compiles) << "compiled again";
    EXPECT_EQ(Draw(), compiled);
    EXPECT_EQ(render::Shader::Counts().compiled, compiles) << "and kept again";
  }
}

// The frame from kept programs against the frame that compiled them: every mesh style that
// stands still, fog, shadows and the UI's text and images (water moves with time, so it stays
// out, and the frames are compared whole).
class ProgramCacheStart : public ProgramCache {
 protected:
  void BuildStillScene() {
    engine::Scene& scene = GetScene();
    MakeCamera(scene, {0, 6, -9}, {0, 0, 0});
    MakeShape(scene, engine::PrimitiveShape::Box, {0, -0.5f, 0}, {8, 1, 8}, engine::Rgb(0x6fae4f), engine::SurfaceStyle::Tile);
    MakeShape(scene, engine::PrimitiveShape::Capsule, {-1.5f, 1, 0}, {1, 1, 1}, engine::Rgb(0xc84b3c));
    MakeShape(scene, engine::PrimitiveShape::Sphere, {1.5f, 1, 0}, {1.5f, 1.5f, 1.5f}, engine::Rgb(0x7d7d85),
              engine::SurfaceStyle::Veins);
    MakeShape(scene, engine::PrimitiveShape::Box, {0, 1, 2}, {0.5f, 2, 0.5f}, engine::Rgb(0xffe14d), engine::SurfaceStyle::Unlit);
    auto& canvas = scene.CreateObject("Canvas").AddComponent<engine::Canvas>();
    auto& label = MakeElement<engine::Text>(scene, canvas.transform(), {0.5f, 0.8f}, {0, 0}, {400, 80});
    label.SetText("Bridgefall 123");
    label.SetFontSize(48);
    MakeElement<engine::Image>(scene, canvas.transform(), {0.5f, 0.2f}, {0, 0}, {200, 60}).SetColor(engine::Rgb(0x2f6fd6));
  }
};

TEST_F(ProgramCacheStart, AWindowStartedFromKeptProgramsCompilesNoneAndShowsTheSameFrame) {
  BuildStillScene();
  const render::Image first = RenderFrames(2);
  EXPECT_EQ(RenderFrames(1).pixels, first.pixels) << "the scene stands still";
  ASSERT_FALSE(Kept().empty());

  window.reset();
  const auto before = render::Shader::Counts();
  auto reopened = render::GameWindow::Open(Rt(), windowOptions);
  ASSERT_TRUE(reopened.Ok()) << reopened.ErrorMessage();
  window = std::move(reopened.Value());
  const render::Image again = RenderFrames(2);
  EXPECT_EQ(render::Shader::Counts().compiled, before.compiled) << "nothing compiled";
  EXPECT_GE(render::Shader::Counts().cached - before.cached, 5) << "the sky, the UI and the mesh styles";
  ASSERT_EQ(again.width, first.width);
  ASSERT_EQ(again.height, first.height);
  EXPECT_TRUE(again.pixels == first.pixels) << "the same frame";
}

}  // namespace
}  // namespace rendertest
