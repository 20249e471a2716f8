#pragma once

// What tests do to the error log that the game never does.
struct FileLogTesting {
    // Closes the log and forgets it, so the next use creates it again (as a new run would).
    static void destroyInstance();
};
