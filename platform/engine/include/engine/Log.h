#pragma once

// The engine's log call, the one a game uses: one line (printf-style, literal formats only, so
// outside text never becomes a format string) at the Info level. Safe from any thread.
//
// Levels, filtering and capturing lines in tests are the stand-in's own: engine/standin/Log.h.

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
