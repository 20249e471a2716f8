#pragma once

// What tests do to LevelsData that the game never does.
struct LevelsDataTesting {
    // Forgets the level table, so the next getInstance() builds it anew (as a new run would).
    static void purge();
};
