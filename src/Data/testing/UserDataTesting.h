#pragma once

// What tests do to UserData that the game never does.
struct UserDataTesting {
    // Forgets the store (and the settings file's document), as a new run would start.
    static void purge();
};
