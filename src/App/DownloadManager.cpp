/*
 * Fetches files over HTTP on worker threads and reports back on the thread that runs the frame
 * update. downloadAsync records the job, copies what the transfer needs and starts a thread; run
 * does the transfer and any unpacking, and the thread posts the outcome to the shared mailbox.
 * update takes one message per frame, calls the delegate and drops finished jobs. The job list and
 * the delegates are touched without a lock, so downloadAsync, isPending and update belong on one
 * thread; only the mailbox and the atomic flags cross threads.
 */
#include "App/DownloadManager.h"
#include "App/testing/DownloadManagerTesting.h"

#include "App/Create.h"

#include <curl/curl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "App/AppLog.h"
#include "App/FileUtils.h"
#include "Platform/android/PlatformSettings.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Scheduler.h"
#include "engine/Singleton.h"
#include "foundation/AtomicFile.h"

namespace {

engine::Singleton<DownloadManager> gDownloadManager("DownloadManager");

std::atomic<bool> gFailThreadStarts{false};

// How long the manager's teardown waits for the workers it told to stop.
constexpr auto kStopWait = std::chrono::seconds(5);
// A long because curl_easy_setopt reads numeric options from its variable arguments as long.
constexpr long kMaxRedirects = 5;

// "/data/a.zip" gives "/data", "/a.zip" gives "/" and a bare "a.zip" gives ".".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// lstat looks at the entry itself, so a link to a folder answers false and neither tree walk below
// goes through it.
bool isRealDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes a folder this manager made, with everything below it (links are removed, not followed).
void removeTree(const std::string& path) {
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string child = path + "/" + name;
            if (isRealDirectory(child))
                removeTree(child);
            else
                ::unlink(child.c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

// Moves everything below the unpacked folder `from` into `to`, folder by folder. A file replaces
// the one of the same name (rename is atomic: the old file or the new one, never a mix); a folder
// of `to` that is a link, or a file where a folder is needed, fails the move.
bool moveTree(const std::string& from, const std::string& to) {
    DIR* dir = ::opendir(from.c_str());
    if (!dir) return false;
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string source = from + "/" + name;
        std::string target = to + "/" + name;
        if (isRealDirectory(source)) {
            // An existing entry is fine only if it is a real folder; mkdir reports EEXIST for a
            // file or a link too, so the next line checks.
            if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST) ok = false;
            ok = ok && isRealDirectory(target) && moveTree(source, target);
        } else if (::rename(source.c_str(), target.c_str()) != 0) {
            ok = false;
        }
        if (!ok) break;
    }
    ::closedir(dir);
    return ok;
}

// Unpacks the archive into a fresh folder beside it, then moves the files into the archive's
// folder. Nothing reaches that folder unless the whole archive unpacked.
bool unpackBeside(const std::string& archive) {
    std::string folder = folderOf(archive);
    // The staging folder sits inside the target folder because rename works only within one file
    // system.
    std::string pattern = folder + "/.unpack-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return false;
    std::string staging = name.data();
    bool ok = FileUtils::Uncompress(archive, staging) && moveTree(staging, folder);
    // Runs after success as well: moveTree renames only files and leaves the emptied folders
    // behind.
    removeTree(staging);
    return ok;
}

// libcurl takes any count other than the one it passed as a write error, so returning 0 after a
// failed append ends the transfer.
size_t writeToFile(char* data, size_t size, size_t count, void* user) {
    auto* file = static_cast<foundation::AtomicFileWriter*>(user);
    size_t bytes = size * count;
    return file->append(data, bytes) ? bytes : 0;
}

}  // namespace

// The part of the manager the workers share: the message list under its mutex, the count of
// running workers and the stop flag. Workers hold it by shared_ptr, so a worker that outlives the
// manager (a process that stops mid-download) posts into a list nobody reads, never into freed
// memory.
struct DownloadManager::Mailbox {
    mutable std::mutex mutex;
    std::deque<std::unique_ptr<Message>> messages;
    std::condition_variable workersDone;
    mutable std::condition_variable arrived;  // a message was posted
    int workers = 0;
    std::atomic<bool> stopping{false};

    void post(Message* message) {
        if (!message) return;
        std::lock_guard<std::mutex> lock(mutex);
        messages.emplace_back(message);
        arrived.notify_all();
    }
    void postProgress(Message* message) {
        if (!message) return;
        // Owns the message from here, so a merged one is freed on return. Declared before the
        // lock, it is destroyed after the mutex is released.
        std::unique_ptr<Message> owned(message);
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& waiting : messages) {
            // If 10 percent still waits when 12 arrives, the waiting message becomes 12 and keeps
            // its place ahead of the job's final message.
            if (waiting->content == message->content && waiting->type == message->type) {
                waiting->percent = message->percent;
                arrived.notify_all();
                return;
            }
        }
        messages.push_back(std::move(owned));
        arrived.notify_all();
    }
};

namespace {

struct ProgressContext {
    DownloadManager::Mailbox* mailbox;
    DownloadableContent* content;
    int lastPercent;  // what this transfer reported last; libcurl repeats itself while idle
};

// libcurl calls this on the transferring thread; a non-zero answer aborts the transfer, which run
// reports as kDownloadTransferFailed.
int onTransferProgress(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
    auto* context = static_cast<ProgressContext*>(user);
    if (!context->mailbox) return 0;
    // The only reason to stop a transfer: the manager is being torn down.
    if (context->mailbox->stopping.load()) return 1;
    // Rounds down: 2047 of 2048 bytes is 99. While the total is unknown (0) the answer stays 0
    // percent, which is reported once.
    int percent =
        expected > 0 ? static_cast<int>(static_cast<double>(received) / static_cast<double>(expected) * 100.0) : 0;
    if (percent == context->lastPercent) return 0;
    context->lastPercent = percent;
    auto* message = new DownloadManager::Message();
    message->type = DownloadManager::Message::kMsgProgress;
    message->content = context->content;
    message->percent = percent;
    context->mailbox->postProgress(message);
    return 0;
}

}  // namespace

// The delegate is kept as a plain pointer; whoever it points to must clear it with setDelegate
// before going away.
DownloadableContent::DownloadableContent(const std::string& url, const std::string& targetFile,
                                         DownloadManagerDelegateProtocol* delegate)
    : url_(url), targetFile_(targetFile), delegate_(delegate) {}

DownloadableContent* DownloadableContent::create(const std::string& url, const std::string& targetFile,
                                                 DownloadManagerDelegateProtocol* delegate) {
    return created(new DownloadableContent(url, targetFile, delegate));
}

DownloadManager* DownloadManager::getInstance() {
    return gDownloadManager.getOrMake([] { return new DownloadManager(); });
}

DownloadManager::DownloadManager() : mailbox_(std::make_shared<Mailbox>()) {}

// Raises the flag, then waits with the mutex released so workers can post and count themselves
// out. A transfer sees the flag only at its next progress call, and unpacking does not look at it,
// hence the time limit; a thread still running after it keeps the mailbox alive through its own
// pointer.
DownloadManager::~DownloadManager() {
    if (scheduler_) scheduler_->unscheduleUpdateForTarget(this);
    mailbox_->stopping = true;
    std::unique_lock<std::mutex> lock(mailbox_->mutex);
    if (!mailbox_->workersDone.wait_for(lock, kStopWait, [this] { return mailbox_->workers == 0; })) {
        AppLog::warning("DownloadManager: %d download(s) still running at teardown", mailbox_->workers);
    }
}

namespace {

// The HTTP client's bundle comes first, then gd_bundle.crt in the writable folder. An empty answer
// makes run leave CURLOPT_CAINFO unset, so libcurl's built-in default applies.
std::string caBundleForTransfers() {
    std::string ca = engine::HttpClient::getInstance()->getSSLCAFile();
    if (!ca.empty()) return ca;
    std::string writable = engine::EngineFileUtils::getInstance()->getWriteablePath();
    if (!writable.empty() && FileUtils::FileExists(writable + "gd_bundle.crt")) return writable + "gd_bundle.crt";
    return std::string();
}

DownloadManager::Transfer transferOf(const DownloadableContent* content) {
    DownloadManager::Transfer transfer;
    transfer.url = content->getURL();
    transfer.targetFile = content->getTargetFile();
    transfer.unzip = content->getUnzip();
    transfer.caFile = caBundleForTransfers();
    return transfer;
}

}  // namespace

bool DownloadManager::downloadAsync(DownloadableContent* content) {
    if (!content || content->getURL().empty() || content->getTargetFile().empty()) return false;
    if (isPending(content)) return false;
    jobs_.emplace_back(content);

    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (scheduler_ && scheduler_ != scheduler) scheduler_->unscheduleUpdateForTarget(this);
    scheduler_ = scheduler;
    scheduler_->scheduleUpdateForTarget(this, 0, false);

    // Copied here so the worker never reads the job object, whose reference count and fields
    // belong to this thread.
    Transfer transfer = transferOf(content);
    transfer.connectMs = connectMs_;
    transfer.totalMs = totalMs_;

    std::shared_ptr<Mailbox> mailbox = mailbox_;
    {
        // Counted before the thread exists, so a teardown cannot see zero workers while one is
        // starting.
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        ++mailbox->workers;
    }
    bool started = false;
    if (!gFailThreadStarts.load()) {
        try {
            // The thread owns its share of the mailbox and its copy of the transfer; content goes
            // along only as an address to match the message to its job.
            std::thread([mailbox, transfer, content] {
                ErrorCode code = run(transfer, mailbox.get(), content);
                auto* message = new Message();
                message->type = code == kDownloadOK ? Message::kMsgDone : Message::kMsgError;
                message->content = content;
                message->errorCode = code;
                // Message and count change under one lock, so whoever sees zero workers also finds
                // every final message already posted.
                std::lock_guard<std::mutex> lock(mailbox->mutex);
                mailbox->messages.emplace_back(message);
                --mailbox->workers;
                mailbox->workersDone.notify_all();
                mailbox->arrived.notify_all();
            }).detach();
            started = true;
        } catch (const std::system_error& e) {
            AppLog::error("DownloadManager: cannot start a download thread: %s", e.what());
        }
    }
    if (!started) {
        // The job still ends: it fails like a transfer that could not be set up.
        auto* message = new Message();
        message->type = Message::kMsgError;
        message->content = content;
        message->errorCode = kDownloadTransferFailed;
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        mailbox->messages.emplace_back(message);
        --mailbox->workers;
        mailbox->arrived.notify_all();
    }
    return true;
}

bool DownloadManager::isPending(const DownloadableContent* content) const {
    return std::any_of(jobs_.begin(), jobs_.end(),
                       [content](const engine::RefPtr<DownloadableContent>& job) { return job == content; });
}

// Passes no mailbox, so the delegate hears nothing and a teardown cannot stop it; the default
// timeouts apply, not the manager's.
DownloadManager::ErrorCode DownloadManager::download(DownloadableContent* content) {
    if (!content) return kDownloadBadJob;
    return run(transferOf(content), nullptr, content);
}

// Unpacking comes after the commit, so when it fails the new archive is already in place.
DownloadManager::ErrorCode DownloadManager::run(const Transfer& transfer, Mailbox* mailbox,
                                                DownloadableContent* content) {
    if (transfer.url.empty() || transfer.targetFile.empty()) return kDownloadBadJob;
    foundation::AtomicFileWriter file(transfer.targetFile);
    if (!file.good()) return kDownloadFileOpenFailed;

    CURL* curl = curl_easy_init();
    if (!curl) return kDownloadTransferFailed;
    // Starting at -1 lets the first report through even when it is 0 percent.
    ProgressContext progress{mailbox, content, -1};
    const char* userAgent = PlatformSettings::UserAgentString();
    // A redirect may go from plain HTTP to HTTPS, never the other way.
    bool secure = transfer.url.compare(0, 8, "https://") == 0;
    // One refused option cancels the whole transfer, so none runs without its time limits,
    // protocol list or certificate checks. NOSIGNAL keeps libcurl from using signals for timeouts,
    // which do not mix with worker threads, and the progress callback is called only with
    // NOPROGRESS set to 0.
    bool ok =
        curl_easy_setopt(curl, CURLOPT_URL, transfer.url.c_str()) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, transfer.totalMs) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, transfer.connectMs) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        (!userAgent || !*userAgent || curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent) == CURLE_OK) &&
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https") == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        (transfer.caFile.empty() || curl_easy_setopt(curl, CURLOPT_CAINFO, transfer.caFile.c_str()) == CURLE_OK) &&
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeToFile) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onTransferProgress) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress) == CURLE_OK;
    if (!ok) {
        curl_easy_cleanup(curl);
        return kDownloadTransferFailed;
    }
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    // Must come before the cleanup, which frees the handle the status is read from. libcurl
    // reports success for a 404 page too, so the status decides whether the file is kept.
    CURLcode statusResult = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // On failure the writer removes its temporary file; the target stays as it was.
    if (result != CURLE_OK || statusResult != CURLE_OK || status != 200) return kDownloadTransferFailed;
    if (!file.commit() || !FileUtils::FileExists(transfer.targetFile)) return kDownloadTransferFailed;
    if (!transfer.unzip) return kDownloadOK;
    return unpackBeside(transfer.targetFile) ? kDownloadOK : kDownloadUnzipFailed;
}

// Moves the message out under the lock and calls the delegate after releasing it: a delegate may
// start another download, which locks the same mutex.
void DownloadManager::update(float) {
    std::unique_ptr<Message> message;
    {
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        if (mailbox_->messages.empty()) return;
        message = std::move(mailbox_->messages.front());
        mailbox_->messages.pop_front();
    }
    DownloadableContent* content = message->content;
    // The address is matched against the job list before it is followed; a message for a job no
    // longer listed is dropped.
    if (content && isPending(content)) {
        engine::KeepAlive guard(this);
        engine::RefPtr<DownloadableContent> job = content;
        DownloadManagerDelegateProtocol* delegate = job->getDelegate();
        switch (message->type) {
            case Message::kMsgError:
                // The job still counts as pending during onComplete, so passing the same object to
                // downloadAsync there is refused; a new object is accepted.
                if (delegate) delegate->onComplete(job, static_cast<ErrorCode>(message->errorCode));
                finish(job, message->errorCode);
                break;
            case Message::kMsgProgress:
                if (delegate) delegate->onProgress(job, message->percent);
                break;
            case Message::kMsgDone:
                if (delegate) delegate->onComplete(job, kDownloadOK);
                finish(job, kDownloadOK);
                break;
            default:
                break;
        }
    }
    // Checked after the delegate has run, so a job started from onComplete keeps the update
    // registered.
    if (jobs_.empty() && scheduler_) {
        scheduler_->unscheduleUpdateForTarget(this);
        scheduler_ = nullptr;
    }
}

void DownloadManager::finish(DownloadableContent* content, int) {
    auto it = std::find_if(jobs_.begin(), jobs_.end(),
                           [content](const engine::RefPtr<DownloadableContent>& job) { return job == content; });
    if (it != jobs_.end()) jobs_.erase(it);
}

void DownloadManager::notify(Message* message) { mailbox_->post(message); }

void DownloadManager::notifyProgress(Message* message) { mailbox_->postProgress(message); }

size_t DownloadManager::waitingMessages() const {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    return mailbox_->messages.size();
}

// A merged progress message also wakes the wait without adding to the list, so the count is
// checked again each time.
bool DownloadManager::waitForMessages(size_t count, double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(mailbox_->mutex);
    return mailbox_->arrived.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                      [&] { return mailbox_->messages.size() >= count; });
}

// Reaches only jobs started afterwards, since each copies the values when it starts.
void DownloadManagerTesting::setTimeouts(DownloadManager* manager, long connectMs, long totalMs) {
    manager->connectMs_ = connectMs;
    manager->totalMs_ = totalMs;
}

void DownloadManagerTesting::failThreadStarts(bool fail) { gFailThreadStarts = fail; }
