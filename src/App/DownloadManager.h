#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/RefPtr.h"

class DownloadableContent;
class DownloadManagerDelegateProtocol;
class RoomAssetsManagerDelegateProtocol;
namespace engine {
class Scheduler;
}

// File downloads in the background: downloaded images, room art packs, room music and promotion
// art. Each job runs on a detached worker thread of its own with one libcurl easy transfer;
// results and progress come back to the main thread through a message list under a mutex, and
// the main thread hands one message per frame to the job's delegate.
//
// A job is pending from downloadAsync until its final message has been handed over; the jobs
// list keeps it alive that long, and its delegate (read and called on the main thread only) hears
// onComplete exactly once. Progress messages of one job are merged: at most one waits in the list,
// carrying the latest percent, in the place of the first.
//
// Every transfer writes a temporary file beside the target and renames it over the target only
// when the transfer succeeded with HTTP 200, so a failed or cut transfer leaves the earlier file
// as it was, and two jobs on one target never mix their bytes. A zip job unpacks into a temporary
// folder beside the archive and moves the files into the archive's folder only once the whole
// archive has unpacked: a damaged archive leaves none of its files. The archive itself stays.
//
// Transfers: 60 s for the whole transfer, 30 s to connect, no signals, the platform's user agent,
// redirects followed (at most 5, never from HTTPS to plain HTTP), TLS peers verified against the
// HTTP client's CA bundle, success only on HTTP 200.

// One download job.
class DownloadableContent : public engine::Object {
public:
    DownloadableContent(const std::string& url, const std::string& targetFile,
                        DownloadManagerDelegateProtocol* delegate);
    // Autoreleased.
    static DownloadableContent* create(const std::string& url, const std::string& targetFile,
                                       DownloadManagerDelegateProtocol* delegate);

    const std::string& getURL() const { return url_; }
    const std::string& getTargetFile() const { return targetFile_; }

    // Unpack the downloaded file as a zip archive into the target's folder. Set before the job
    // is handed to the manager.
    bool getUnzip() const { return unzip_; }
    void setUnzip(bool unzip) { unzip_ = unzip; }

    // Set and read by the room assets manager; the download manager does not use them.
    int getRoomId() const { return roomId_; }
    void setRoomId(int roomId) { roomId_ = roomId; }
    RoomAssetsManagerDelegateProtocol* getRoomDelegate() const { return roomDelegate_; }
    void setRoomDelegate(RoomAssetsManagerDelegateProtocol* delegate) { roomDelegate_ = delegate; }

    // May be null; a job whose delegate is cleared still completes, silently.
    DownloadManagerDelegateProtocol* getDelegate() const { return delegate_; }
    void setDelegate(DownloadManagerDelegateProtocol* delegate) { delegate_ = delegate; }

private:
    std::string url_;
    std::string targetFile_;
    bool unzip_ = false;
    int roomId_ = 0;
    RoomAssetsManagerDelegateProtocol* roomDelegate_ = nullptr;
    DownloadManagerDelegateProtocol* delegate_ = nullptr;
};

class DownloadManager : public engine::Object {
public:
    enum ErrorCode {
        kDownloadOK = 0,
        kDownloadBadJob = 1,          // no job, empty URL or empty target path
        kDownloadFileOpenFailed = 2,  // the target's temporary file cannot be made
        kDownloadTransferFailed = 3,  // set-up, transfer, status other than 200, file missing
        kDownloadUnzipFailed = 4,
    };

    struct Message {
        enum Type { kMsgDone = 0, kMsgProgress = 1, kMsgError = 2 };
        int type = kMsgDone;
        DownloadableContent* content = nullptr;  // identity only off the main thread
        int percent = 0;                         // progress messages
        int errorCode = 0;                       // error messages
    };

    static DownloadManager* getInstance();

    // False, and nothing happens, for a null job, an empty URL or target path, or a job already
    // pending. Otherwise the job is retained in the jobs list, the per-frame update is
    // registered and a worker thread starts; true. A worker that cannot be started completes the
    // job with kDownloadTransferFailed on a later frame.
    bool downloadAsync(DownloadableContent* content);
    bool isPending(const DownloadableContent* content) const;
    size_t pendingCount() const { return jobs_.size(); }

    // The whole transfer of one job, on the calling thread (the workers run it).
    static ErrorCode download(DownloadableContent* content);

    // Hands the first waiting message to its job's delegate (main thread, once per frame).
    void update(float dt) override;
    // Appends a message (ownership passes to the manager); null is ignored.
    void notify(Message* message);
    // Appends a progress message, or updates the waiting one of the same job and type.
    void notifyProgress(Message* message);
    // Messages waiting (tests and diagnostics).
    size_t waitingMessages() const;

    // --- Test hooks. ---
    // Blocks until at least count messages wait (the workers post them), or timeoutSeconds pass;
    // true when they wait.
    bool waitForMessages(size_t count, double timeoutSeconds) const;

    // What a worker needs of its job, copied on the main thread before it starts.
    struct Transfer {
        std::string url;
        std::string targetFile;
        bool unzip = false;
        std::string caFile;
        long connectMs = 30000;
        long totalMs = 60000;
    };
    struct Mailbox;

private:
    friend struct DownloadManagerTesting;  // the tests' hooks (App/testing/DownloadManagerTesting.h)
    DownloadManager();
    // Stops running transfers (they end as failed) and waits a short while for their threads.
    ~DownloadManager() override;

    static ErrorCode run(const Transfer& transfer, Mailbox* mailbox, DownloadableContent* content);
    void finish(DownloadableContent* content, int errorCode);

    std::shared_ptr<Mailbox> mailbox_;
    std::vector<engine::RefPtr<DownloadableContent>> jobs_;
    engine::RefPtr<engine::Scheduler> scheduler_;  // where the per-frame update is registered
    long connectMs_ = 30000;
    long totalMs_ = 60000;
};

// Hears a job's progress and completion, on the main thread.
class DownloadManagerDelegateProtocol {
public:
    virtual ~DownloadManagerDelegateProtocol() = default;
    virtual void onComplete(DownloadableContent* content, DownloadManager::ErrorCode errorCode) = 0;
    virtual void onProgress(DownloadableContent* content, int percent) {
        (void)content;
        (void)percent;
    }
};
