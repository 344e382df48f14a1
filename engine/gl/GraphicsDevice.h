#pragma once

namespace engine::gl {

// Tells engine::Platform::systemInfo() what the current GL context runs on: GL_RENDERER,
// GL_VERSION and the graphics memory where the driver reports it (NVIDIA's and AMD's memory
// extensions, Mesa's renderer query on GLX), so the automatic quality level gets true inputs.
// Needs the GL context current.
void ReadGraphicsDevice();

}  // namespace engine::gl
