/*
 * Tests the player store both in memory and through its snapshot file: creating and changing
 * accounts, reloading them, refusing damaged files, undoing changes whose write failed, and
 * transfer codes. The usual pattern is to change one store, open a second one on the same path and
 * compare, since the second knows only what reached the file. Failed writes are simulated through
 * a hook in AtomicFile, and times come from the manual clock, so expiry can be checked to the
 * second.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

#include "foundation/AtomicFile.h"
#include "servers/Json.h"
#include "servers/PlayerStore.h"
#include "testsupport/ManualClockFixture.h"
#include "testsupport/TempDir.h"

namespace {

using servers::Account;
using servers::Player;
using servers::PlayerStore;

class PlayerStoreTest : public testsupport::ManualClockTest {
protected:
    testsupport::TempDir dir{"bingo-store"};
};

// A player with every part filled in, so a round trip through the snapshot shows what is lost.
Player fullPlayer(Player p) {
    // The non-ASCII letter and the "&" check that text is neither re-encoded nor escaped for good
    // on its way through the JSON.
    p.account.displayName = "Zoë & co";
    p.account.device = 3;
    p.account.facebookId = "fb-9";
    p.account.platformPlayerId = "g-1";
    p.account.advertisingId = "ad";
    p.account.timezone = "Europe/Paris";
    p.account.deviceIdentifier = "dev";
    p.account.emails = {"a@x", "b@x"};
    p.account.appsflyerId = "af";
    p.account.mediaSource = "ms";
    p.account.campaign = "cp";
    p.account.clicks["updatetesmiriconclick"] = 2;
    p.game.level = 12;
    p.game.xp = 3400;
    // Larger than 32 bits can hold (4294967295), so a narrower type anywhere on the way would
    // change it.
    p.game.coin = 123456789012LL;
    p.game.diamond = 77;
    p.game.ruby = 5;
    p.game.scissors = 2;
    p.game.trophy = 9;
    p.game.eventTrophy = 4;
    p.game.spinLeft = 1;
    p.game.nextSpinTime = 1704070800;
    p.game.inviteCount = 6;
    p.game.referralCount = 2;
    p.game.inviteReward = 3;
    p.game.referralReward = 1;
    p.game.fbLike = true;
    p.game.androidMigrate = true;
    p.game.boost = {1, 2, 3, 4, 5, 6, 7, 8};
    p.consents["terms_privacy"] = servers::Consent{true, 4};
    p.pushEnabled = false;
    p.boostUnlock = true;
    p.hasPurchased = true;
    p.boostPromoPack = "pack2";
    p.adSettings = R"({"enable":true})";
    p.dailyBonus = servers::DailyBonus{1704100000, 50, 10};
    p.claimedOnce = {"migraterewards"};
    p.superBonus = servers::SuperBonus{true, 1704200000, 1704100000, 30};
    servers::DailyChallenge challenge;
    challenge.endTime = 1704153600;
    challenge.completed = true;
    challenge.rewards["1"] = 20;
    // Two tasks with different ids, so the comparison can tell whether their order is kept.
    challenge.tasks = {{0, 3, 1}, {11, 5, 5}};
    p.dailyChallenge = challenge;
    servers::Collection collection;
    collection.total = 2;
    collection.items[11] = 4;
    p.collections[7] = collection;
    p.collectibleAllowance[7] = servers::CollectibleAllowance{3, 1};
    p.invited = {{"Bob", "fb-2", 1704000000}};
    p.giftSent = {{"Cy", "", 1704000100}};
    p.giftRequestSent = {{"Di", "fb-4", 1704000200}};
    p.abTests = {{1, 2, 3, "seg", true, false, true}};
    p.consumedOrderIds = {"GPA.0000-1"};
    return p;
}

// Compares a with its reloaded copy b. The ASSERT lines stand before the places that would
// otherwise read a missing optional or list entry; they return from this function, which is why it
// has to be void. A new field of Player needs a line here as well as in fullPlayer(), or its loss
// goes unnoticed.
void expectSamePlayer(const Player& a, const Player& b) {
    EXPECT_EQ(a.account.id, b.account.id);
    EXPECT_EQ(a.account.passCode, b.account.passCode);
    EXPECT_EQ(a.account.displayName, b.account.displayName);
    EXPECT_EQ(a.account.device, b.account.device);
    EXPECT_EQ(a.account.dateCreated, b.account.dateCreated);
    EXPECT_EQ(a.account.facebookId, b.account.facebookId);
    EXPECT_EQ(a.account.platformPlayerId, b.account.platformPlayerId);
    EXPECT_EQ(a.account.emails, b.account.emails);
    EXPECT_EQ(a.account.campaign, b.account.campaign);
    EXPECT_EQ(a.account.clicks, b.account.clicks);
    EXPECT_TRUE(a.game == b.game);
    EXPECT_EQ(a.consents.at("terms_privacy").version, b.consents.at("terms_privacy").version);
    EXPECT_EQ(a.pushEnabled, b.pushEnabled);
    EXPECT_EQ(a.boostUnlock, b.boostUnlock);
    EXPECT_EQ(a.tesmirCrossPromo, b.tesmirCrossPromo);
    EXPECT_EQ(a.hasPurchased, b.hasPurchased);
    // adSettings is compared as text, so its JSON has to come back byte for byte.
    EXPECT_EQ(a.adSettings, b.adSettings);
    ASSERT_TRUE(b.dailyBonus);
    EXPECT_EQ(a.dailyBonus->bonus, b.dailyBonus->bonus);
    EXPECT_EQ(a.dailyBonus->nextClaim, b.dailyBonus->nextClaim);
    EXPECT_EQ(a.claimedOnce, b.claimedOnce);
    ASSERT_TRUE(b.superBonus);
    EXPECT_EQ(a.superBonus->endTime, b.superBonus->endTime);
    ASSERT_TRUE(b.dailyChallenge);
    EXPECT_EQ(a.dailyChallenge->rewards, b.dailyChallenge->rewards);
    ASSERT_EQ(b.dailyChallenge->tasks.size(), 2u);
    EXPECT_EQ(b.dailyChallenge->tasks[1].id, 11);
    ASSERT_EQ(b.collections.count(7), 1u);
    EXPECT_EQ(b.collections.at(7).items[11], 4);
    ASSERT_EQ(b.collectibleAllowance.count(7), 1u);
    EXPECT_EQ(b.collectibleAllowance.at(7).finds, 3);
    EXPECT_EQ(b.collectibleAllowance.at(7).superRare, 1);
    ASSERT_EQ(b.invited.size(), 1u);
    EXPECT_EQ(b.invited[0].facebookId, "fb-2");
    EXPECT_EQ(b.giftRequestSent[0].date, 1704000200);
    ASSERT_EQ(b.abTests.size(), 1u);
    EXPECT_TRUE(b.abTests[0].testRoom);
    EXPECT_EQ(a.consumedOrderIds, b.consumedOrderIds);
}

TEST_F(PlayerStoreTest, CreatesAccountsWithOwnIdsAndPassCodes) {
    PlayerStore store;
    // The callback fills in the new player, but the id and pass code it sets are replaced by the
    // store's own.
    Player a = store.create([](Player& p) {
        p.account.id = 1;  // ignored: the store hands out ids
        p.account.passCode = "chosen";
        p.account.displayName = "A";
    });
    Player b = store.create(nullptr);
    // Ids count up by one from kFirstId.
    EXPECT_EQ(a.account.id, PlayerStore::kFirstId);
    EXPECT_EQ(b.account.id, PlayerStore::kFirstId + 1);
    EXPECT_TRUE(std::regex_match(a.account.passCode, std::regex("[0-9a-f]{32}")));
    EXPECT_NE(a.account.passCode, b.account.passCode);
    EXPECT_EQ(a.account.displayName, "A");
    // The clock is manual and does not move in between, so the times can be compared exactly.
    EXPECT_EQ(a.account.dateCreated, clock->wallSeconds());
    EXPECT_TRUE(store.checkPassCode(a.account.id, a.account.passCode));
    EXPECT_FALSE(store.checkPassCode(a.account.id, b.account.passCode));
    EXPECT_FALSE(store.checkPassCode(999, a.account.passCode));

    // The callback tries to change the credentials too. modify() still succeeds and keeps the
    // coins, while id and pass code stay as they were, and no player turns up under id 5.
    EXPECT_TRUE(store.modify(a.account.id, [](Player& p) {
        p.account.id = 5;
        p.account.passCode = "x";
        p.game.coin = 42;
    }));
    auto changed = store.find(a.account.id);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->game.coin, 42);
    EXPECT_EQ(changed->account.passCode, a.account.passCode) << "modify keeps the credentials";
    EXPECT_FALSE(store.find(5));
    EXPECT_FALSE(store.modify(999, [](Player&) {}));
}

TEST_F(PlayerStoreTest, SnapshotKeepsEveryPartOfAPlayer) {
    PlayerStore store;
    Player created = store.create(nullptr);
    // Replaces the whole player, but fullPlayer() starts from the current one and so keeps its id
    // and pass code.
    store.modify(created.account.id, [](Player& p) { p = fullPlayer(p); });
    // Issued before toJson() so that the snapshot has to carry transfer codes as well as players.
    std::string code = store.issueTransferCode(created.account.id, clock->wallSeconds() + 60);

    PlayerStore copy;
    std::string error;
    // Loads from a JSON text straight into memory; neither store has a file here.
    ASSERT_TRUE(copy.loadJson(store.toJson(), &error)) << error;
    expectSamePlayer(*store.find(created.account.id), *copy.find(created.account.id));
    // The lookup by Facebook id has to work on a loaded store too, not only on one where the id
    // was set through modify().
    EXPECT_EQ(copy.findByFacebookId("fb-9")->account.id, created.account.id);
    EXPECT_EQ(copy.redeemTransferCode(code, clock->wallSeconds()), created.account.id);
    EXPECT_EQ(copy.create(nullptr).account.id, created.account.id + 1) << "ids are never handed out twice";
}

TEST_F(PlayerStoreTest, OpenWritesOwnerOnlySnapshotAfterEveryChange) {
    std::string path = dir.file("players.json");
    uint64_t id;
    {
        // The store lives only in this block, so what is read later can come from the file alone.
        PlayerStore store;
        ASSERT_TRUE(store.open(path));
        id = store.create(nullptr).account.id;
        store.modify(id, [](Player& p) { p.game.ruby = 9; });
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask leaves the permission bits, and 0600 lets only the owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the snapshot holds pass codes";
    PlayerStore reopened;
    ASSERT_TRUE(reopened.open(path));
    ASSERT_TRUE(reopened.find(id));
    EXPECT_EQ(reopened.find(id)->game.ruby, 9);
}

TEST_F(PlayerStoreTest, DamagedSnapshotIsRefusedAndLeftAlone) {
    // In order: JSON that breaks off, JSON that is not an object, an account without a pass, two
    // accounts with the same id, and a version the store does not know.
    const char* damaged[] = {
        "{\"format\":\"bingo-player-store\",\"version\":1,\"players\":[{\"account\":{\"id\":5",
        "[1,2,3]",
        "{\"format\":\"bingo-player-store\",\"version\":1,\"players\":[{\"account\":{\"id\":5}}]}",
        (R"({"format":"bingo-player-store","version":1,"players":[{"account":{"id":5,"pass":"p"}},)"
         R"({"account":{"id":5,"pass":"q"}}]})"),
        "{\"format\":\"bingo-player-store\",\"version\":99,\"players\":[]}",
    };
    for (const char* text : damaged) {
        std::string path = dir.write("players.json", text);
        PlayerStore store;
        std::string error;
        // A refused open() must also say why, and the file is read back to show that it was not
        // touched.
        EXPECT_FALSE(store.open(path, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(dir.read("players.json"), text) << "a damaged snapshot is never overwritten";
    }
    // An empty file is a store that never got its first write.
    std::string path = dir.write("empty.json", "");
    PlayerStore store;
    EXPECT_TRUE(store.open(path));
}

// Fails every snapshot write while it lives (the disk is full), or every n-th one.
class FailingWrites {
public:
    // The hook runs on each write, and returning true makes that write fail. With every = 1 the
    // remainder is 0 each time, so all writes fail; with 3, the third, sixth and ninth do. The
    // hook is global, so only one object of this class should live at a time.
    explicit FailingWrites(int every = 1) {
        foundation::AtomicFile::setCrashHookForTests(
            [this, every](const std::string&, const std::string&) { return ++writes_ % every == 0; });
    }
    // The hook holds a pointer to this object and so must be removed before the object is gone.
    ~FailingWrites() { foundation::AtomicFile::setCrashHookForTests(nullptr); }

private:
    // Atomic because stores may write from several threads while the hook is set.
    std::atomic<int> writes_{0};
};

TEST_F(PlayerStoreTest, AChangeThatCannotBeStoredIsRefusedAndUndone) {
    std::string path = dir.file("players.json");
    PlayerStore store;
    ASSERT_TRUE(store.open(path));
    uint64_t id = store.create([](Player& p) { p.game.coin = 5; }).account.id;
    // Issued while writes still work, so that the block below can try to use it up and fail.
    std::string code = store.issueTransferCode(id, clock->wallSeconds() + 60);
    std::string before = dir.read("players.json");
    {
        // Every change in this block is refused, each in its own way: modify() gives false,
        // create() an account with id 0, issueTransferCode() an empty string and
        // redeemTransferCode() no id.
        FailingWrites full;
        EXPECT_FALSE(store.modify(id, [](Player& p) { p.game.coin = 1; }));
        EXPECT_EQ(store.create(nullptr).account.id, 0u) << "no account without its write";
        EXPECT_EQ(store.issueTransferCode(id, clock->wallSeconds() + 60), "");
        // Redeeming uses up the code, which is a change that has to be written. If the write
        // fails, the code must stay valid, as the redeem after the block confirms.
        EXPECT_FALSE(store.redeemTransferCode(code, clock->wallSeconds()));
        EXPECT_FALSE(store.lastSaveError().empty());
    }
    EXPECT_EQ(dir.read("players.json"), before);
    EXPECT_EQ(store.find(id)->game.coin, 5) << "memory agrees with the file";
    EXPECT_EQ(store.size(), 1u);

    uint64_t next = store.create(nullptr).account.id;
    // If the first account has id n, the failed one used up n + 1, so the next must be above that
    // even though the store held only one player.
    EXPECT_GT(next, id + 1) << "the id of the failed account is not handed out again";
    EXPECT_EQ(store.redeemTransferCode(code, clock->wallSeconds()), id) << "the code outlived the failed redeem";
    // The error describes the latest attempt, so a write that succeeds clears it.
    EXPECT_TRUE(store.lastSaveError().empty());
}

TEST_F(PlayerStoreTest, ConcurrentChangesShareWritesAndFailedOnesAreUndoneForAll) {
    std::string path = dir.file("players.json");
    PlayerStore store;
    ASSERT_TRUE(store.open(path));
    constexpr int kThreads = 8, kChanges = 40;
    std::vector<uint64_t> ids;
    for (int t = 0; t < kThreads; ++t) ids.push_back(store.create(nullptr).account.id);
    // Sized before the threads start, with one slot for each, so they count without a lock and the
    // vector never moves under them.
    std::vector<int> succeeded(kThreads, 0);
    {
        // Changes from several threads can share a write, and when it fails all of them are
        // refused. How many succeed thus varies from run to run, so the test compares with what
        // modify() reported instead of a fixed number.
        FailingWrites everyThird(3);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kChanges; ++i)
                    if (store.modify(ids[t], [](Player& p) { ++p.game.coin; })) ++succeeded[t];
            });
        }
        // Joining here, inside the block, keeps the hook in place until the last change and makes
        // the counts final before they are read.
        for (auto& thread : threads) thread.join();
    }
    PlayerStore reopened;
    ASSERT_TRUE(reopened.open(path));
    int total = 0;
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(store.find(ids[t])->game.coin, succeeded[t]) << "memory holds exactly the acknowledged changes";
        EXPECT_EQ(reopened.find(ids[t])->game.coin, succeeded[t]) << "and so does the file";
        total += succeeded[t];
    }
    // Guards against an empty test: of the 8 * 40 = 320 changes some must have succeeded and some
    // failed. One thread's 40 changes follow each other and need a write each, so at least 13
    // writes fail.
    EXPECT_GT(total, 0);
    EXPECT_LT(total, kThreads * kChanges);
}

TEST_F(PlayerStoreTest, HostileBytesInEveryTextFieldSurviveAReopenCleaned) {
    // The length of 6 is needed because the literal contains a NUL, where the string would
    // otherwise end. ED A0 80 encodes a surrogate, which UTF-8 does not allow.
    const std::string hostile = std::string("a\0b\xff\xc3(", 6) + "\xed\xa0\x80z";  // NUL, stray, cut, surrogate
    // The expected text comes from validUtf8() itself, so the test asks that the store cleans in
    // the same way; the line below makes sure that this includes dropping the NUL.
    const std::string cleaned = servers::validUtf8(hostile);
    ASSERT_EQ(cleaned.find('\0'), std::string::npos);
    std::string path = dir.file("players.json");
    uint64_t id = 0;
    {
        PlayerStore store;
        ASSERT_TRUE(store.open(path));
        id = store
                 .create([&](Player& p) {
                     Account& a = p.account;
                     // Goes through pointers to the text members so that each gets the same bytes.
                     // A new text member belongs in this list.
                     for (std::string* text :
                          {&a.displayName, &a.facebookId, &a.platformPlayerId, &a.advertisingId, &a.timezone,
                           &a.deviceIdentifier, &a.appsflyerId, &a.mediaSource, &a.campaign, &p.boostPromoPack})
                         *text = hostile;
                     a.emails = {hostile};
                     // Map keys and set entries reach the file by other paths than plain members,
                     // so they get the hostile text too.
                     a.clicks[hostile] = 1;
                     p.consents[hostile] = servers::Consent{true, 2};
                     p.claimedOnce = {hostile};
                     p.consumedOrderIds = {hostile};
                     p.invited = {{hostile, hostile, 7}};
                     p.giftSent = p.invited;
                     p.giftRequestSent = p.invited;
                     p.abTests = {{1, 2, 3, hostile, true, false, true}};
                 })
                 .account.id;
        // An id of 0 would mean that the write was refused, and then the reopened store would have
        // no player to check.
        ASSERT_NE(id, 0u);
    }
    PlayerStore reopened;
    std::string error;
    ASSERT_TRUE(reopened.open(path, &error)) << error;
    Player p = *reopened.find(id);
    EXPECT_EQ(p.account.displayName, cleaned);
    EXPECT_EQ(p.account.timezone, cleaned);
    EXPECT_EQ(p.account.deviceIdentifier, cleaned);
    EXPECT_EQ(p.account.campaign, cleaned);
    EXPECT_EQ(p.boostPromoPack, cleaned);
    EXPECT_EQ(p.account.emails, std::vector<std::string>{cleaned});
    // Looked up under the cleaned key: one hit shows that the entry survived with its name
    // cleaned.
    EXPECT_EQ(p.account.clicks.count(cleaned), 1u);
    EXPECT_EQ(p.consents.count(cleaned), 1u);
    EXPECT_EQ(p.consumedOrderIds.count(cleaned), 1u);
    ASSERT_EQ(p.invited.size(), 1u);
    EXPECT_EQ(p.invited[0].name, cleaned);
    EXPECT_EQ(p.giftRequestSent[0].facebookId, cleaned);
    EXPECT_EQ(p.abTests[0].cdValue, cleaned);

    // A snapshot that a NUL reached (as an earlier version wrote it) still opens.
    std::string text = dir.read("players.json");
    // Finds the member in the compact form the store writes, with no space after the colon.
    size_t at = text.find("\"timezone\":\"");
    ASSERT_NE(at, std::string::npos);
    // The text searched for is 12 characters long, so this lands just behind the opening quote of
    // the value. It inserts the JSON escape for NUL, written out as six characters, not a raw zero
    // byte.
    text.insert(at + 12, "x\\u0000y");
    dir.write("players.json", text);
    PlayerStore older;
    ASSERT_TRUE(older.open(path, &error)) << error;
    // The file opens, and the NUL is removed while loading instead of being passed on to the
    // player.
    EXPECT_EQ(older.find(id)->account.timezone.find('\0'), std::string::npos);
}

TEST_F(PlayerStoreTest, TransferCodesExpireAreSingleUseAndReplaceEachOther) {
    PlayerStore store;
    uint64_t id = store.create(nullptr).account.id;
    int64_t now = clock->wallSeconds();
    std::string first = store.issueTransferCode(id, now + 1800);
    EXPECT_TRUE(std::regex_match(first, std::regex("[A-HJ-NP-Z2-9]{8}")));
    std::string second = store.issueTransferCode(id, now + 1800);
    EXPECT_FALSE(store.redeemTransferCode(first, now)) << "a new code replaces the old";
    std::string lower = second;
    // tolower() needs a value in the range of unsigned char, hence the casts. The loop checks that
    // codes are accepted in any case.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(store.redeemTransferCode(lower, now), id);
    EXPECT_FALSE(store.redeemTransferCode(second, now)) << "used once";

    std::string late = store.issueTransferCode(id, now + 1800);
    // The end time itself no longer counts: a code issued until now + 1800 works up to now + 1799.
    EXPECT_FALSE(store.redeemTransferCode(late, now + 1800)) << "expired at its time";
    EXPECT_EQ(store.issueTransferCode(999, now + 10), "") << "no code for an unknown account";
}

TEST_F(PlayerStoreTest, ConcurrentChangesAreNotLost) {
    PlayerStore store;
    ASSERT_TRUE(store.open(dir.file("players.json")));
    uint64_t id = store.create(nullptr).account.id;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // All four threads change the same account, so modify() has to read, change and store as
        // one step. If two threads read the same value, one increment would be lost and the sum
        // would fall short of 4 * 50 = 200.
        threads.emplace_back([&store, id] {
            for (int i = 0; i < 50; ++i) {
                store.modify(id, [](Player& p) { ++p.game.coin; });
                // Reads run in between the changes, so that find() is exercised against writers on
                // other threads.
                store.find(id);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(store.find(id)->game.coin, 200);
    PlayerStore reopened;
    // Opened while the first store still exists: once modify() has returned, its change is already
    // in the file and does not wait for the store to close.
    ASSERT_TRUE(reopened.open(dir.file("players.json")));
    EXPECT_EQ(reopened.find(id)->game.coin, 200);
}

}  // namespace
