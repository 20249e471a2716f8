// The download manager against the backend stand-in over HTTPS: what lands on disk for each way a
// transfer can end, how results and progress reach the delegate frame by frame, and the jobs'
// lifetimes. The workers are real threads (this suite also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "App/DownloadManager.h"
#include "App/testing/DownloadManagerTesting.h"
#include "DownloadTestSupport.h"
#include "ZipBuilder.h"
#include "engine/RefPtr.h"
#include "servers/backend/BackendFaults.h"

namespace apptest {
namespace {

using engine::RefPtr;

// The delegate and the target folder are fixture members, so they are destroyed only after
// TearDown has stopped the transfers. A delegate local to a test body dies earlier, which is why
// such tests run until idle before they return.
class DownloadManagerTest : public DownloadTest {
protected:
    RefPtr<DownloadableContent> job(const std::string& path, const std::string& target,
                                    DownloadManagerDelegateProtocol* listener) {
        // adopt() takes over the reference that new created, so a job starts with a count of 1,
        // held by the caller. The retainCount checks in the tests build on that.
        return RefPtr<DownloadableContent>::adopt(new DownloadableContent(url(path), target, listener));
    }
    DownloadManager* downloads() { return DownloadManager::getInstance(); }
    RecordingDelegate delegate;
    testsupport::TempDir targets{"download-targets"};
};

TEST_F(DownloadManagerTest, DownloadsTheFileAndReleasesTheJob) {
    std::string body(300 * 1024, 'x');
    // 7 is odd, so the bytes pass through all 256 values, zeros and line endings among them. Any
    // step that handled the body as text would change it.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    fixture("images/big.png", body);
    std::string target = targets.file("big.png");
    auto content = job("/assets/images/big.png", target, &delegate);
    ASSERT_TRUE(downloads()->downloadAsync(content));
    EXPECT_EQ(content->retainCount(), 2u) << "the jobs list holds the job while it is pending";

    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(delegate.completions(), 1);
    EXPECT_EQ(delegate.lastCode(), DownloadManager::kDownloadOK);
    EXPECT_EQ(readFile(target), body);
    // Back to the test's own reference: the manager has dropped the job by the time it is no
    // longer pending.
    EXPECT_EQ(content->retainCount(), 1u);
    EXPECT_EQ(listFolder(targets.path()), std::vector<std::string>{"big.png"}) << "no temporary file stays behind";

    // Progress is handed out one message per frame and the completion comes after the last one.
    const Heard& last = delegate.heard.back();
    // The last entry is the completion, so the loop stops one short of it. Writing i + 1 on the
    // left avoids the unsigned wrap of size() - 1 on an empty list. Strictly rising frame numbers
    // are what proves one message per frame.
    for (size_t i = 0; i + 1 < delegate.heard.size(); ++i) {
        EXPECT_EQ(delegate.heard[i].kind, Heard::Progress);
        EXPECT_LT(delegate.heard[i].frame, last.frame);
        if (i > 0) {
            EXPECT_GT(delegate.heard[i].frame, delegate.heard[i - 1].frame);
        }
    }
}

TEST_F(DownloadManagerTest, FailedTransfersKeepTheEarlierTarget) {
    struct Case {
        const char* name;
        // Arms one fault on the running server. It has to be called before the job starts, because
        // the worker may send its request at once.
        std::function<void(servers::backend::BackendFaults&)> arm;
    };
    fixture("images/file.png", std::string(200 * 1024, 'n'));
    const std::vector<Case> cases = {
        {"404", [](servers::backend::BackendFaults& f) { f.httpStatus("/assets/images", 404); }},
        {"500 with a body", [](servers::backend::BackendFaults& f) { f.httpStatus("/assets/images", 500, "oops"); }},
        {"body cut mid-way", [](servers::backend::BackendFaults& f) { f.closeMidBody("/assets/images"); }},
        {"connection dropped", [](servers::backend::BackendFaults& f) { f.dropConnection("/assets/images"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again on each pass, so a target damaged in one case cannot make the next one
        // fail or pass.
        std::string target = targets.write("kept.png", "the earlier file");
        c.arm(server->faults());
        RecordingDelegate heard;
        ASSERT_TRUE(downloads()->downloadAsync(job("/assets/images/file.png", target, &heard)));
        ASSERT_TRUE(runUntilIdle());
        // All four endings give the same code. A 500 counts as a failed transfer although its body
        // arrives whole: "oops" must not become the file.
        EXPECT_EQ(heard.lastCode(), DownloadManager::kDownloadTransferFailed);
        EXPECT_EQ(readFile(target), "the earlier file");
        // The exact listing also catches a partial download left behind under a temporary name.
        EXPECT_EQ(listFolder(targets.path()), std::vector<std::string>{"kept.png"});
    }

    // Without an earlier file nothing is left at all.
    RecordingDelegate missing;
    // No fault is needed here, since the server has no none.png to serve.
    ASSERT_TRUE(downloads()->downloadAsync(job("/assets/images/none.png", targets.file("none.png"), &missing)));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(missing.lastCode(), DownloadManager::kDownloadTransferFailed);
    EXPECT_FALSE(targets.exists("none.png"));
}

TEST_F(DownloadManagerTest, FollowsARedirectButNeverDownToPlainHttp) {
    // This redirect names only a path, so it stays on the same HTTPS host and is followed. The
    // comparison below makes sure that the stored file is the poster and not the body of the
    // redirect reply.
    server->faults().redirect("/assets/moved", "/assets/images/poster.png");
    std::string target = targets.file("poster.png");
    ASSERT_TRUE(downloads()->downloadAsync(job("/assets/moved", target, &delegate)));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(delegate.lastCode(), DownloadManager::kDownloadOK);
    EXPECT_EQ(readFile(target), readFile(repositoryFixtures() + "/images/poster.png"));

    // The same path now leads to an http address. The job must end as failed, with no file
    // created.
    server->faults().redirect("/assets/moved", "http://127.0.0.1:1/assets/images/poster.png");
    RecordingDelegate downgraded;
    ASSERT_TRUE(downloads()->downloadAsync(job("/assets/moved", targets.file("plain.png"), &downgraded)));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(downgraded.lastCode(), DownloadManager::kDownloadTransferFailed);
    EXPECT_FALSE(targets.exists("plain.png"));
}

TEST_F(DownloadManagerTest, UntrustedServerCertificateFails) {
    server->faults().untrustedCertificate();
    ASSERT_TRUE(downloads()->downloadAsync(job("/assets/images/poster.png", targets.file("p.png"), &delegate)));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(delegate.lastCode(), DownloadManager::kDownloadTransferFailed);
    // The TLS handshake fails before any request is sent, so the server has nothing to record.
    EXPECT_TRUE(server->recorded().empty());
}

TEST_F(DownloadManagerTest, StalledTransferEndsWithTheTimeOut) {
    server->faults().hang("/assets/images");
    DownloadManagerTesting::setTimeouts(downloads(), 2000, 300);
    std::string target = targets.write("stalled.png", "before");
    ASSERT_TRUE(downloads()->downloadAsync(job("/assets/images/poster.png", target, &delegate)));
    // runUntilIdle returns false when its own limit runs out. A true result therefore means that
    // the manager gave up by itself, since the server does not answer the held request.
    ASSERT_TRUE(runUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(delegate.lastCode(), DownloadManager::kDownloadTransferFailed);
    EXPECT_EQ(readFile(target), "before");
}

TEST_F(DownloadManagerTest, DamagedOrHostileArchivesUnpackNothing) {
    std::string good;
    ASSERT_TRUE(writeZip(served.file("good.zip"), {{"a.plist", "<plist/>"}, {"sub/b.png", "png"}}));
    // A case gives either raw bytes, which are served as they stand, or entries, from which a real
    // archive is built. Empty rawBytes selects the second way.
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        std::string rawBytes;
    };
    // The three built archives start with a harmless entry. An unpacker that checked each name
    // only as it reached it would leave first.plist behind, so all entries have to be checked
    // before the first one is written.
    const std::vector<Case> cases = {
        {"truncated", {}, std::string("PK\x03\x04 truncated")},
        {"a parent escape after a good entry", {{"first.plist", "ok"}, {"../escape.png", "x"}}, ""},
        {"an absolute name", {{"first.plist", "ok"}, {"/abs.png", "y"}}, ""},
        {"a link", {{"first.plist", "ok"}, {"link", "/etc/passwd", true}}, ""},
    };
    // Each case gets a room number of its own, 20 to 23, and so a URL of its own. The sound
    // archive below uses 30, clear of them.
    int room = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir folder("download-unzip");
        std::string bytes = c.rawBytes;
        if (bytes.empty()) {
            ASSERT_TRUE(writeZip(served.file("hostile.zip"), c.entries));
            bytes = readFile(served.file("hostile.zip"));
        }
        server->faults().zip(room, bytes);
        std::string archive = folder.file("Room.zip");
        auto content = job("/resource/roomassets/room/" + std::to_string(room) + "/w/1/h/1/s/", archive, &delegate);
        // Set before the job is handed over, because the worker may finish the download at any
        // time after that.
        content->setUnzip(true);
        ASSERT_TRUE(downloads()->downloadAsync(content));
        ASSERT_TRUE(runUntilIdle());
        // The transfer itself succeeded, so the code differs from kDownloadTransferFailed and the
        // delegate can tell a bad archive from a bad connection.
        EXPECT_EQ(delegate.lastCode(), DownloadManager::kDownloadUnzipFailed);
        EXPECT_EQ(listFolder(folder.path()), std::vector<std::string>{"Room.zip"})
            << "the archive stays, and none of its files";
        EXPECT_EQ(readFile(archive), bytes);
        EXPECT_FALSE(targets.exists("escape.png"));
        ++room;
    }

    // A sound archive unpacks beside itself, folders included.
    testsupport::TempDir folder("download-unzip");
    server->faults().zip(30, readFile(served.file("good.zip")));
    auto content = job("/resource/roomassets/room/30/w/1/h/1/s/", folder.file("Room.zip"), &delegate);
    content->setUnzip(true);
    ASSERT_TRUE(downloads()->downloadAsync(content));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(delegate.lastCode(), DownloadManager::kDownloadOK);
    // listFolder does not descend, so "sub" stands for the folder alone and its file is read
    // separately below.
    EXPECT_EQ(listFolder(folder.path()), (std::vector<std::string>{"Room.zip", "a.plist", "sub"}));
    EXPECT_EQ(readFile(folder.file("sub/b.png")), "png");
}

TEST_F(DownloadManagerTest, TwoJobsOnOneTargetLeaveOneWholeFile) {
    // At 2 MB the two transfers have time to overlap, which a small file might not give them.
    std::string body(2 * 1024 * 1024, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) >> 3);
    fixture("images/shared.png", body);
    std::string target = targets.file("shared.png");
    RecordingDelegate first, second;
    ASSERT_TRUE(downloads()->downloadAsync(job("/assets/images/shared.png", target, &first)));
    ASSERT_TRUE(downloads()->downloadAsync(job("/assets/images/shared.png", target, &second)));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(first.lastCode(), DownloadManager::kDownloadOK);
    // Losing the race for the target is no error: both jobs report success, whichever file stays.
    EXPECT_EQ(second.lastCode(), DownloadManager::kDownloadOK);
    // EXPECT_TRUE with == is used because EXPECT_EQ would print both 2 MB strings on a mismatch.
    EXPECT_TRUE(readFile(target) == body) << "the file is one transfer's bytes, whole";
    EXPECT_EQ(listFolder(targets.path()), std::vector<std::string>{"shared.png"});
}

TEST_F(DownloadManagerTest, ProgressOfOneJobIsMergedInPlace) {
    // Two jobs held by the server, so nothing of their own arrives meanwhile.
    server->faults().hang("/assets/images", servers::backend::BackendFaults::kPersistent);
    RecordingDelegate other;
    auto a = job("/assets/images/poster.png", targets.file("a.png"), &delegate);
    auto b = job("/assets/images/poster.png", targets.file("b.png"), &other);
    ASSERT_TRUE(downloads()->downloadAsync(a));
    ASSERT_TRUE(downloads()->downloadAsync(b));
    // Once the server holds both requests, each transfer has reported its 0 % (once: it repeats
    // nothing while idle); those are handed out before this test posts its own.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The server counts held replies on its own threads, so the test has to poll. The deadline
    // turns a request that never arrives into a failed assertion and not an endless loop.
    while (server->heldReplies() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server->heldReplies(), 2);
    // Two 0 % messages are handed out at one per frame, so four frames are enough. The lists are
    // cleared afterwards, leaving only what the test posts itself.
    engine::testing::runFrames(4);
    delegate.heard.clear();
    other.heard.clear();
    auto progress = [](DownloadableContent* content, int percent) {
        // Each message is a new heap object passed on to notifyProgress; the test neither deletes
        // it nor touches it again.
        auto* message = new DownloadManager::Message();
        message->type = DownloadManager::Message::kMsgProgress;
        message->content = content;
        message->percent = percent;
        return message;
    };
    size_t before = downloads()->waitingMessages();
    // The queue goes a10; a10 b50; a20 b50; a30 b50. A later percentage overwrites the waiting
    // message of the same job, so four calls add two messages. If a merged message moved to the
    // back, b would be heard first and the frame comparison below would fail.
    downloads()->notifyProgress(progress(a, 10));
    downloads()->notifyProgress(progress(b, 50));
    downloads()->notifyProgress(progress(a, 20));
    downloads()->notifyProgress(progress(a, 30));
    EXPECT_EQ(downloads()->waitingMessages(), before + 2);
    engine::testing::runFrames(4);
    auto percents = [](const RecordingDelegate& d) {
        std::vector<int> out;
        for (const Heard& h : d.heard) out.push_back(h.value);
        return out;
    };
    EXPECT_EQ(percents(delegate), std::vector<int>{30});
    EXPECT_EQ(percents(other), std::vector<int>{50});
    EXPECT_LT(delegate.heard[0].frame, other.heard[0].frame) << "the merged message kept its place";

    // The persistent fault goes first, then the held replies are let go. Both jobs must finish
    // here because b still points at other, which is destroyed when the test returns.
    server->faults().clear("/assets/images");
    server->faults().releaseHangs();
    ASSERT_TRUE(runUntilIdle());
}

TEST_F(DownloadManagerTest, ClearedDelegateHearsNothingAndTheFileStillLands) {
    std::string target = targets.file("quiet.png");
    auto content = job("/assets/images/poster.png", target, &delegate);
    ASSERT_TRUE(downloads()->downloadAsync(content));
    // No frame has run since the job started, so nothing has been delivered yet. Progress that a
    // worker has already queued must not reach the old delegate either.
    content->setDelegate(nullptr);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(delegate.heard.empty());
    EXPECT_EQ(content->retainCount(), 1u);
    EXPECT_EQ(readFile(target), readFile(repositoryFixtures() + "/images/poster.png"));
}

TEST_F(DownloadManagerTest, RefusedJobs) {
    auto content = job("/assets/images/poster.png", targets.file("twice.png"), &delegate);
    EXPECT_TRUE(downloads()->downloadAsync(content));
    EXPECT_FALSE(downloads()->downloadAsync(content)) << "the same job while it is pending";
    EXPECT_FALSE(downloads()->downloadAsync(nullptr));
    EXPECT_FALSE(downloads()->downloadAsync(job("/x", "", &delegate)));
    // Built by hand because job() puts the server's base URL in front of the path, so it cannot
    // make an empty URL.
    auto noUrl = RefPtr<DownloadableContent>::adopt(new DownloadableContent("", targets.file("u"), &delegate));
    EXPECT_FALSE(downloads()->downloadAsync(noUrl));
    // The four refusals left no trace: only the first call's job is pending, and it completes
    // once.
    EXPECT_EQ(downloads()->pendingCount(), 1u);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(delegate.completions(), 1);
    EXPECT_TRUE(downloads()->downloadAsync(content)) << "once done, the job may run again";
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(delegate.completions(), 2);
}

TEST_F(DownloadManagerTest, UnwritableTargetFolderGivesFileOpenFailed) {
    // The manager does not create missing parent folders. It opens its file before it sends the
    // request, so this error is found without any network traffic.
    ASSERT_TRUE(
        downloads()->downloadAsync(job("/assets/images/poster.png", targets.file("missing-folder/p.png"), &delegate)));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(delegate.lastCode(), DownloadManager::kDownloadFileOpenFailed);
    EXPECT_TRUE(server->recorded().empty()) << "nothing was asked of the server";
}

TEST_F(DownloadManagerTest, WorkerThatCannotStartCompletesTheJobAsFailed) {
    DownloadManagerTesting::failThreadStarts(true);
    auto content = job("/assets/images/poster.png", targets.file("p.png"), &delegate);
    // True means that the job was accepted, not that its worker runs. The failed start is reported
    // as a completion, as any other failure is, so callers have one path to handle.
    ASSERT_TRUE(downloads()->downloadAsync(content));
    EXPECT_TRUE(delegate.heard.empty()) << "the delegate hears it on a frame, not inside the call";
    engine::testing::runFrames(1);
    EXPECT_EQ(delegate.lastCode(), DownloadManager::kDownloadTransferFailed);
    EXPECT_EQ(downloads()->pendingCount(), 0u);
    EXPECT_EQ(content->retainCount(), 1u);
}

TEST_F(DownloadManagerTest, TeardownDuringATransferIsSafe) {
    server->faults().hang("/assets/images");
    auto content = job("/assets/images/poster.png", targets.file("held.png"), &delegate);
    ASSERT_TRUE(downloads()->downloadAsync(content));
    // Lets a frame pass while the transfer is open, so that the manager is torn down in mid-work.
    engine::testing::runFrames(1);
    engine::testing::endLife();  // the manager goes with the transfer still held by the server
    // A job cut off by the end of the life reports no completion. Progress may have been heard
    // before, so the check counts completions and does not ask for an empty list.
    EXPECT_EQ(delegate.completions(), 0);
    EXPECT_FALSE(targets.exists("held.png"));
}

}  // namespace
}  // namespace apptest
