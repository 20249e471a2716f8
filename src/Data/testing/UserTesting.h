#pragma once

// What tests do to User that the game never does.
struct UserTesting {
    // Forgets the player, so the next getCurrentUser() reads it anew (as a new run would).
    static void purge();
};
