#pragma once

class DownloadManager;

// What tests do to the download manager that the game never does.
struct DownloadManagerTesting {
    // Time-outs of the manager's next transfers, in milliseconds (30000 and 60000 by default).
    static void setTimeouts(DownloadManager* manager, long connectMs, long totalMs);
    // While set, worker threads "cannot be started".
    static void failThreadStarts(bool fail);
};
