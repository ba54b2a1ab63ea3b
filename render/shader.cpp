#include "render/shader.h"

#include <glm/gtc/type_ptr.hpp>
#include <utility>

namespace render {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  if (isProgram) glGetProgramInfoLog(object, length, nullptr, log.data());
  else glGetShaderInfoLog(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

GLuint Compile(GLenum stage, std::string_view source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Shader::~Shader() {
  if (_program != 0) glDeleteProgram(_program);
}

Shader::Shader(Shader&& other) noexcept
    : _program(std::exchange(other._program, 0)), _locations(std::move(other._locations)) {}

Shader& Shader::operator=(Shader&& other) noexcept {
  if (this != &other) {
    if (_program != 0) glDeleteProgram(_program);
    _program = std::exchange(other._program, 0);
    _locations = std::move(other._locations);
  }
  return *this;
}

engine::Result<Shader> Shader::Build(std::string_view name, std::string_view vertex, std::string_view fragment) {
  std::string error;
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (vs == 0) return engine::Error{"shader " + std::string(name) + " (vertex): " + error};
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return engine::Error{"shader " + std::string(name) + " (fragment): " + error};
  }
  Shader shader;
  shader._program = glCreateProgram();
  glAttachShader(shader._program, vs);
  glAttachShader(shader._program, fs);
  glLinkProgram(shader._program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(shader._program, GL_LINK_STATUS, &ok);
  if (!ok) return engine::Error{"shader " + std::string(name) + " (link): " + InfoLog(shader._program, true)};
  return shader;
}

GLint Shader::Location(const char* uniform) {
  auto it = _locations.find(uniform);
  if (it != _locations.end()) return it->second;
  const GLint location = glGetUniformLocation(_program, uniform);
  _locations.emplace(uniform, location);
  return location;
}

void Shader::Set(const char* uniform, const engine::Mat4& m) {
  glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace render
