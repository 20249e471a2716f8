#pragma once

// What tests do to RoomsData that the game never does.
struct RoomsDataTesting {
    // Forgets the room table, so the next getInstance() builds it anew (as a new run would).
    static void purge();
};
