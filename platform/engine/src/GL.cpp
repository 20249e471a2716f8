/*
 * Notes GL surface calls by name in one process-wide list. Shader reloads go into the same list,
 * so their order relative to the other calls is kept. takeSurfaceCallLog hands the list over and
 * leaves it empty for the next round.
 */
#include "engine/GL.h"

#include "engine/Singleton.h"

namespace engine {

namespace {
std::vector<std::string>& surfaceLog() {
    static std::vector<std::string> entries;
    return entries;
}
}  // namespace

namespace gl {
void reinitPrimitives() { recordSurfaceCall("gl::reinitPrimitives"); }
void invalidateStateCache() { recordSurfaceCall("gl::invalidateStateCache"); }
void recordSurfaceCall(const std::string& name) { surfaceLog().push_back(name); }
std::vector<std::string> takeSurfaceCallLog() {
    std::vector<std::string> out;
    out.swap(surfaceLog());
    return out;
}
}  // namespace gl

namespace {
Singleton<ShaderCache> gShaderCache("ShaderCache");
}  // namespace

ShaderCache* ShaderCache::getInstance() { return gShaderCache.get(); }

void ShaderCache::reloadDefaultShaders() { gl::recordSurfaceCall("ShaderCache::reloadDefaultShaders"); }

}  // namespace engine
