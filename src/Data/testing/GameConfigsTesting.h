#pragma once

// What tests do to GameConfigs that the game never does.
struct GameConfigsTesting {
    // Forgets the configuration, so the next getInstance() reads it anew (as a new run would).
    static void purge();
};
