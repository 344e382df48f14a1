/*
 * Compiles a vertex and a fragment shader, links them into a GL program and hands out uniform
 * locations from a cache. Build returns either a linked program or null with the reason in error,
 * and its failing paths release the GL objects made so far. The calls need a current GL context,
 * and the destructor is the one place that checks for it.
 */
#include "engine/gl/ShaderProgram.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/gl/Window.h"

namespace engine::gl {

namespace {

// The compiler's log cut to its first line, so a failure stays one log line.
std::string FirstLine(std::string text) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text.empty() ? "no message from the driver" : text;
}

// Returns 0 on failure, with the reason in log. GL gets the source's length, so the view needs no
// terminating zero.
GLuint Compile(GLenum stage, std::string_view source, std::string& log) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  const auto length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint size = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
  // Holds at least one zero byte, so a missing log reads as an empty string and FirstLine supplies
  // its own text.
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
  log = FirstLine(buffer.data());
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(std::string_view name,
                                                    std::string_view vertexSource,
                                                    std::string_view fragmentSource,
                                                    std::string& error) {
  std::string log;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (vertex == 0) {
    error = "Shader \"" + std::string(name) + "\" failed to compile (vertex stage): " + log;
    return nullptr;
  }
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (fragment == 0) {
    // No program holds the vertex shader yet, so it has to be deleted here.
    glDeleteShader(vertex);
    error = "Shader \"" + std::string(name) + "\" failed to compile (fragment stage): " + log;
    return nullptr;
  }
  std::unique_ptr<ShaderProgram> program(new ShaderProgram());
  program->name_ = std::string(name);
  program->program_ = glCreateProgram();
  glAttachShader(program->program_, vertex);
  glAttachShader(program->program_, fragment);
  glLinkProgram(program->program_);
  // Deleting an attached shader only marks it; GL frees it together with the program. The link
  // failure below therefore has no shaders to release.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program->program_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint size = 0;
    glGetProgramiv(program->program_, GL_INFO_LOG_LENGTH, &size);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    glGetProgramInfoLog(program->program_, static_cast<GLsizei>(buffer.size()), nullptr,
                        buffer.data());
    error = "Shader \"" + std::string(name) + "\" failed to link: " + FirstLine(buffer.data());
    // Leaving here destroys program, whose destructor deletes the GL program that failed to link.
    return nullptr;
  }
  return program;
}

ShaderProgram::~ShaderProgram() {
  // The object may outlive the window's context, and GL must not be called without one.
  if (program_ != 0 && Window::HasCurrentContext()) glDeleteProgram(program_);
}

void ShaderProgram::Use() const {
  glUseProgram(program_);
}

int ShaderProgram::Uniform(const char* uniformName) {
  const auto found = uniforms_.find(uniformName);
  if (found != uniforms_.end()) return found->second;
  const int location = glGetUniformLocation(program_, uniformName);
  // A -1 is cached too, so GL is asked just once about a uniform the program lacks.
  uniforms_.emplace(uniformName, location);
  return location;
}

}  // namespace engine::gl
