/*
 * Builds GLSL programs, either from source or from a driver binary kept on disk. Build hashes the
 * driver's names and both sources into a key and tries the file of that name; on a miss it
 * compiles, links and stores the result under the same key. Cache trouble leads back to compiling
 * and is not reported as an error. The cache folder and the counters are process-wide and
 * unlocked, and the GL calls need a current context. A Shader owns its program, can be moved but
 * not copied, and remembers uniform locations.
 */
#include "render/shader.h"

#include <unistd.h>

#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace render {

namespace {

// --- The program cache ----------------------------------------------------------------------

std::filesystem::path g_cacheFolder;
Shader::BuildCounts g_counts;

// A kept program's file: this header, then the driver's bytes.
struct CacheHeader {
  // The struct is written and read as raw memory, so its layout is the file format: 8 + 16 + 4 + 4
  // = 32 bytes. A changed layout needs a changed magic, or old files would be read with the new
  // fields.
  char magic[8];
  uint64_t key[2];
  // The driver's own token from glGetProgramBinary, which glProgramBinary must get back with the
  // bytes.
  uint32_t format;
  uint32_t size;
};
constexpr char kCacheMagic[8] = {'B', 'F', 'P', 'R', 'O', 'G', '1', '\0'};
// 16 MiB. Checked when storing and again when loading, where it bounds the buffer a damaged size
// field could ask for.
constexpr uint32_t kLargestProgram = 16u << 20;

// Needs a folder, the program binary calls (GL 4.1 or the extension) and at least one format,
// since a driver may have the calls and yet offer no format.
bool CacheUsable() {
  if (g_cacheFolder.empty()) return false;
  if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

// Two independent 64-bit FNV-1a hashes of the driver's names and the sources: a program is
// found again only by the same driver for the same sources.
std::array<uint64_t, 2> CacheKey(std::string_view vertex, std::string_view fragment) {
  // Both sums take the same steps and differ in their starting values; the second is the first
  // with its 32-bit halves swapped.
  std::array<uint64_t, 2> key{0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
  auto add = [&key](std::string_view text) {
    for (unsigned char c : text)
      for (uint64_t& k : key) k = (k ^ c) * 0x100000001b3ull;
    // Without an end mark, the parts "ab", "c" and "a", "bc" would give the same key.
    for (uint64_t& k : key) k = (k ^ 0xffu) * 0x100000001b3ull;  // ends each part
  };
  for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    add(text != nullptr ? text : "");
  }
  add(vertex);
  add(fragment);
  return key;
}

std::filesystem::path CachePath(const std::array<uint64_t, 2>& key) {
  char name[40];
  // Zero padding gives each half 16 digits, so two different keys can't run together into one
  // name; 32 digits and the terminator fit in 40.
  std::snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(key[0]),
                static_cast<unsigned long long>(key[1]));
  return g_cacheFolder / (std::string(name) + ".bin");
}

// The kept program for `key` as the driver takes it back, or 0.
GLuint LoadCached(const std::array<uint64_t, 2>& key) {
  std::ifstream in(CachePath(key), std::ios::binary);
  CacheHeader header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return 0;
  // The key is compared although the name already holds it, so a file copied or renamed to another
  // key is refused.
  if (std::memcmp(header.magic, kCacheMagic, sizeof kCacheMagic) != 0 || header.key[0] != key[0] ||
      header.key[1] != key[1] || header.size == 0 || header.size > kLargestProgram)
    return 0;
  std::vector<char> bytes(header.size);
  // Refuses a file shorter than its header says, and by the peek also one that is longer.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.peek() != std::char_traits<char>::eof())
    return 0;
  const GLuint program = glCreateProgram();
  // A refusal shows up as a failed link status, which Build treats like a missing file.
  glProgramBinary(program, header.format, bytes.data(), static_cast<GLsizei>(bytes.size()));
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  glDeleteProgram(program);
  while (glGetError() != GL_NO_ERROR) {
  }  // a format the driver does not know is an error it raised for us alone
  return 0;
}

// Keeps a linked program for `key`; written beside and renamed into place, so a reader never
// sees half a file. Failing to keep it costs only the next start its compile.
void StoreCached(GLuint program, const std::array<uint64_t, 2>& key) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || static_cast<uint32_t>(length) > kLargestProgram) return;
  std::vector<char> bytes(static_cast<size_t>(length));
  CacheHeader header{};
  std::memcpy(header.magic, kCacheMagic, sizeof kCacheMagic);
  header.key[0] = key[0];
  header.key[1] = key[1];
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &written, &format, bytes.data());
  if (written <= 0) return;
  header.format = format;
  // The driver may write less than the length it announced; the size and the bytes saved both
  // follow `written`.
  header.size = static_cast<uint32_t>(written);
  std::error_code error;
  // The error is not looked at here: if the folder can't be made, opening the file fails and the
  // flush below catches it.
  std::filesystem::create_directories(g_cacheFolder, error);
  const std::filesystem::path path = CachePath(key);
  std::filesystem::path temporary = path;
  // The process id keeps two processes that store the same program from writing into one temporary
  // file.
  temporary += ".new" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(bytes.data(), written);
    // Stream failures stick, so this one check covers the opening and both writes.
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(temporary, error);
      return;
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
}

// --- Compiling ------------------------------------------------------------------------------

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the terminating zero, which is trimmed below together with trailing
  // newlines.
  std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  if (isProgram) glGetProgramInfoLog(object, length, nullptr, log.data());
  else glGetShaderInfoLog(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

GLuint Compile(GLenum stage, std::string_view source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  // The length is passed because a string_view need not end in a zero.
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
    // The old program is released before taking over the other's; the self-check above keeps an
    // object from deleting the program it is about to keep.
    if (_program != 0) glDeleteProgram(_program);
    _program = std::exchange(other._program, 0);
    _locations = std::move(other._locations);
  }
  return *this;
}

void Shader::UseProgramCache(std::filesystem::path folder) { g_cacheFolder = std::move(folder); }

std::filesystem::path Shader::DefaultProgramCache() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg != '\0')
    return std::filesystem::path(xdg) / "bridgefall" / "programs";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".cache" / "bridgefall" / "programs";
  return {};
}

Shader::BuildCounts Shader::Counts() { return g_counts; }

engine::Result<Shader> Shader::Build(std::string_view name, std::string_view vertex, std::string_view fragment) {
  const bool cache = CacheUsable();
  std::array<uint64_t, 2> key{};
  if (cache) {
    key = CacheKey(vertex, fragment);
    if (const GLuint program = LoadCached(key); program != 0) {
      Shader shader;
      shader._program = program;
      ++g_counts.cached;
      return shader;
    }
  }
  // Counted before compiling, so failed builds count too, as do programs whose kept file was
  // refused.
  ++g_counts.compiled;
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
  // The hint takes effect at the next link, so it has to come before glLinkProgram.
  if (cache) glProgramParameteri(shader._program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(shader._program);
  // Attached shaders are only marked here; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(shader._program, GL_LINK_STATUS, &ok);
  // The log is read before `shader` goes out of scope and deletes the failed program.
  if (!ok) return engine::Error{"shader " + std::string(name) + " (link): " + InfoLog(shader._program, true)};
  if (cache) StoreCached(shader._program, key);
  return shader;
}

GLint Shader::Location(const char* uniform) {
  auto it = _locations.find(uniform);
  if (it != _locations.end()) return it->second;
  const GLint location = glGetUniformLocation(_program, uniform);
  // A -1 is remembered too, so a uniform the program lacks is looked up in the driver once.
  _locations.emplace(uniform, location);
  return location;
}

// Like the other setters this acts on the program in use, so call Use first. No transpose: glm
// stores columns first, as GL expects.
void Shader::Set(const char* uniform, const engine::Mat4& m) {
  glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace render
