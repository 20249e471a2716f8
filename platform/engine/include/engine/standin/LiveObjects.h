#pragma once

// The stand-in's count of live engine objects, for tests that show an operation leaves nothing
// behind: take the count, run the operation, drain the pool, compare. Not part of the engine's
// contract, so the system's code never includes this header (scripts/check-includes).

namespace engine {

// Engine objects constructed and not yet destroyed, on every thread.
long liveObjectCount();

}  // namespace engine
