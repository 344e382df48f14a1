#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::gl {

// A linked GL program with its uniform locations looked up once. Building logs nothing itself:
// the caller turns `error` into its one log line.
class ShaderProgram {
 public:
  // Compiles both stages and links them. Null, with a one-line reason naming the program, the
  // stage and the compiler's first message, when either stage fails or linking fails.
  static std::unique_ptr<ShaderProgram> Build(std::string_view name, std::string_view vertexSource,
                                              std::string_view fragmentSource, std::string& error);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void Use() const;
  // -1 for a uniform the program does not have (the compiler may drop unused ones).
  int Uniform(const char* uniformName);
  unsigned id() const { return program_; }
  const std::string& name() const { return name_; }

 private:
  ShaderProgram() = default;

  unsigned program_ = 0;
  std::string name_;
  std::unordered_map<std::string, int> uniforms_;
};

}  // namespace engine::gl
