#pragma once
// A linked GLSL program. Compile and link errors come back with the driver's log.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "render/gl.h"

namespace render {

class Shader {
 public:
  Shader() = default;
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  Shader(Shader&& other) noexcept;
  Shader& operator=(Shader&& other) noexcept;

  /// Compiles and links; `name` only labels the error message.
  static engine::Result<Shader> Build(std::string_view name, std::string_view vertex, std::string_view fragment);

  void Use() const { glUseProgram(_program); }
  GLuint Id() const { return _program; }
  /// -1 for a uniform the program does not have (the driver drops unused ones); setting it is a no-op.
  GLint Location(const char* uniform);

  void Set(const char* uniform, int value) { glUniform1i(Location(uniform), value); }
  void Set(const char* uniform, float value) { glUniform1f(Location(uniform), value); }
  void Set(const char* uniform, engine::Vec2 v) { glUniform2f(Location(uniform), v.x, v.y); }
  void Set(const char* uniform, engine::Vec3 v) { glUniform3f(Location(uniform), v.x, v.y, v.z); }
  void Set(const char* uniform, engine::Vec4 v) { glUniform4f(Location(uniform), v.x, v.y, v.z, v.w); }
  void Set(const char* uniform, const engine::Mat4& m);

 private:
  GLuint _program = 0;
  std::unordered_map<std::string, GLint> _locations;
};

}  // namespace render
