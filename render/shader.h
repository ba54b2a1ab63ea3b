#pragma once
// A linked GLSL program. Compile and link errors come back with the driver's log.
//
// With a program cache (UseProgramCache) a program is linked once and kept in the driver's own
// form: a later start hands the driver that instead of compiling. Compiling even one shader
// costs a process the driver's compiler (on llvmpipe about 8 ms and 7 MB held for good), so a
// start that finds all its programs there compiles nothing. A kept program the driver refuses
// (another driver or version, a damaged file) is compiled from its sources and kept again.

#include <filesystem>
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

  /// Compiles and links, or takes the program from the cache; `name` only labels the error message.
  static engine::Result<Shader> Build(std::string_view name, std::string_view vertex, std::string_view fragment);

  /// Where Build keeps linked programs from now on, for this process; empty: nowhere (the default).
  static void UseProgramCache(std::filesystem::path folder);
  /// The user's cache folder for them: $XDG_CACHE_HOME/bridgefall/programs, else
  /// ~/.cache/bridgefall/programs; empty without either variable.
  static std::filesystem::path DefaultProgramCache();
  /// How many programs Build compiled and how many it took from the cache in this process.
  struct BuildCounts {
    int compiled = 0;
    int cached = 0;
  };
  static BuildCounts Counts();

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
