#pragma once

#include <string>
#include <vector>

namespace engine {

// Headless stand-ins for the calls made when the surface is re-created: each one only records
// its name, so the application's life cycle can be checked.
namespace gl {
void reinitPrimitives();
void invalidateStateCache();
// The recorded calls in order ("gl::reinitPrimitives", "ShaderCache::reloadDefaultShaders", ...);
// the log is emptied by the call.
std::vector<std::string> takeSurfaceCallLog();
// Appends one entry (used by the other recorders of the engine).
void recordSurfaceCall(const std::string& name);
}  // namespace gl

class ShaderCache {
public:
    static ShaderCache* getInstance();
    void reloadDefaultShaders();
};

}  // namespace engine
