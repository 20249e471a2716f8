#pragma once

// The configured trophy event, as the game configuration holds it. Only its type is kept so far;
// Valid() answers that no event is live (logged the first time) until the event's own work
// completes the record and its rule.
struct EventInfo {
    // 3 a speed-bingo event, 4 a blackout event.
    int type = 0;

    // Whether the event is live.
    bool Valid() const;
};
