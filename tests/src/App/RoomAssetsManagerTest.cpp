// Room art and music: the path table, availability, the two addresses, the plain-name rule, and
// the art and music downloads of the shipped table's rooms 7 ("egypt", art) and 8 ("winter", art
// and music) from the backend stand-in's packs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/RoomAssetsManager.h"
#include "BingoGame/CollectionConfig.h"
#include "Data/RoomsData.h"
#include "Data/testing/RoomsDataTesting.h"
#include "DownloadTestSupport.h"
#include "Web/WebSettings.h"
#include "engine/FileUtils.h"
#include "engine/RefPtr.h"
#include "servers/backend/BackendFaults.h"

namespace apptest {
namespace {

using engine::RefPtr;

// Keeps every call in order as a pair of room id and code or percent, so a test can compare the
// whole history at once, including that nothing was heard.
class RoomHeard : public RoomAssetsManagerDelegateProtocol {
public:
    void onComplete(int roomId, DownloadManager::ErrorCode errorCode) override {
        completions.push_back({roomId, errorCode});
    }
    void onProgress(int roomId, int percent) override { progress.push_back({roomId, percent}); }
    std::vector<std::pair<int, int>> completions;
    std::vector<std::pair<int, int>> progress;
};

// Tests here rename rooms and flip their flags in the shared rooms table, so the table is purged
// both before and after each test to keep those edits from reaching the next one.
class RoomAssetsManagerTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        RoomsDataTesting::purge();
    }
    void TearDown() override {
        DownloadTest::TearDown();
        RoomsDataTesting::purge();
    }
    RoomAssetsManager* rooms() { return RoomAssetsManager::getInstance(); }
    // The trailing slash lets this prefix be compared with full paths and also be cut off them,
    // since writable.write takes paths relative to the folder.
    std::string w() const { return writable.path() + "/"; }
    // The six files a downloadable room needs, at their writable paths.
    std::vector<std::string> sixFiles(int roomId) {
        // Availability needs all six together. The paths are built from the room's current name,
        // so the list must be taken after any renaming.
        return {RoomAssetsManager::getRoomPlistPath(roomId),
                RoomAssetsManager::getRoomBackgroundPlistPath(roomId),
                RoomAssetsManager::getRoomSpriteSheetPath(roomId),
                RoomAssetsManager::getRoomBackgroundSpriteSheetPath(roomId),
                RoomAssetsManager::getRoomLobbyPlistPath(roomId),
                RoomAssetsManager::getRoomLobbySpriteSheetPath(roomId)};
    }
};

TEST_F(RoomAssetsManagerTest, MakesTheFoldersAndAnswersThePathTable) {
    // Fetching the instance is what makes the folders, so it comes before the checks. The path
    // functions below are static.
    rooms();
    for (const char* folder : {"Images", "Images/BingoGame", "Audio", "Audio/Background"})
        EXPECT_TRUE(writable.exists(folder)) << folder;

    // The expected paths contain this name, so a changed table stops the test here instead of
    // failing on every path.
    ASSERT_EQ(RoomsData::getRoomName(1), "beach");
    EXPECT_EQ(RoomAssetsManager::getRoomPlistPath(1), "Images/BingoGame/beach.plist");
    EXPECT_EQ(RoomAssetsManager::getRoomSpriteSheetPath(1), "Images/BingoGame/beach.png");
    EXPECT_EQ(RoomAssetsManager::getRoomBackgroundPlistPath(1), "Images/BingoGame/beach_background.plist");
    EXPECT_EQ(RoomAssetsManager::getRoomBackgroundSpriteSheetPath(1), "Images/BingoGame/beach_background.jpg");
    // Lobby art that ships lives in Images/Lobby, while a downloaded room keeps its lobby files in
    // Images/BingoGame beside the rest of its art, as room 7 shows below.
    EXPECT_EQ(RoomAssetsManager::getRoomLobbyPlistPath(1), "Images/Lobby/lobby_beach.plist");
    EXPECT_EQ(RoomAssetsManager::getRoomLobbySpriteSheetPath(1), "Images/Lobby/lobby_beach.png");
    // The shipped music path has no extension, unlike the download path, which ends in .ogg.
    EXPECT_EQ(RoomAssetsManager::getRoomBkgMusicPath(1), "Audio/Background/beach");

    ASSERT_EQ(RoomsData::getRoomName(7), "egypt");
    EXPECT_EQ(RoomAssetsManager::getRoomPlistPath(7), w() + "Images/BingoGame/egypt.plist");
    EXPECT_EQ(RoomAssetsManager::getRoomSpriteSheetPath(7), w() + "Images/BingoGame/egypt.png");
    EXPECT_EQ(RoomAssetsManager::getRoomBackgroundPlistPath(7), w() + "Images/BingoGame/egypt_background.plist");
    EXPECT_EQ(RoomAssetsManager::getRoomBackgroundSpriteSheetPath(7), w() + "Images/BingoGame/egypt_background.jpg");
    EXPECT_EQ(RoomAssetsManager::getRoomLobbyPlistPath(7), w() + "Images/BingoGame/lobby_egypt.plist");
    EXPECT_EQ(RoomAssetsManager::getRoomLobbySpriteSheetPath(7), w() + "Images/BingoGame/lobby_egypt.png");
    EXPECT_EQ(RoomAssetsManager::getRoomBkgMusicDownloadPath(7), w() + "Audio/Background/egypt.ogg");
    EXPECT_EQ(RoomAssetsManager::getRoomAssetFilePath(7), w() + "Images/BingoGame/Room7.zip");
    // The ByRoomNum variants take a room's place in the order, not its id, so the id is converted
    // first. Both routes must give the same path.
    EXPECT_EQ(RoomAssetsManager::getRoomPlistPathByRoomNum(RoomsData::getRoomOrderByID(7)),
              RoomAssetsManager::getRoomPlistPath(7));
    EXPECT_EQ(RoomAssetsManager::getRoomBackgroundPlistPathByRoomNum(RoomsData::getRoomOrderByID(1)),
              RoomAssetsManager::getRoomBackgroundPlistPath(1));
}

TEST_F(RoomAssetsManagerTest, CollectionBackgroundFollowsTheArtFlagAndTheDefaultFlag) {
    // This must come before the calls below, or setting the table up later could replace the
    // values they store.
    RoomsData::getNumRooms();  // the table sets the rooms' collection backgrounds up
    CollectionConfig::setCollectionBaseConfigCount(8, 1, false);
    CollectionConfig::setCollectionBaseConfigCount(1, 1, false);
    EXPECT_EQ(RoomAssetsManager::getRoomCollectionBackgroundPlistPath(8),
              w() + "Images/BingoGame/winter_collection_background.plist");
    EXPECT_EQ(RoomAssetsManager::getRoomCollectionBackgroundPlistPath(1),
              "Images/BingoGame/beach_collection_background.plist");
    // The default flag outweighs the art flag: room 8 has downloadable art, yet its path loses the
    // writable prefix and names the shared default file.
    CollectionConfig::setCollectionBaseConfigCount(8, 1, true);
    EXPECT_EQ(RoomAssetsManager::getRoomCollectionBackgroundPlistPath(8),
              "Images/BingoGame/default_collection_background.plist");
}

TEST_F(RoomAssetsManagerTest, MusicPathForEachCombinationOfFlags) {
    struct Case {
        bool art, music;
        std::string path;
    };
    const std::vector<Case> cases = {
        {false, false, "Audio/Background/beach"},
        {true, false, w() + "Audio/Background/beach"},
        {false, true, w() + "Audio/Background/beach"},
        {true, true, w() + "Audio/Background/beach"},
    };
    // Room 1 ships with the app, so its flags are switched in memory to try all four combinations
    // on one name. Either flag alone is enough to move the music path to the writable folder.
    RoomData* room = RoomsData::getRoomData(1);
    ASSERT_NE(room, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "art " << c.art << ", music " << c.music);
        room->setArtAssetDownloadable(c.art);
        room->setMusicDownloadable(c.music);
        EXPECT_EQ(RoomAssetsManager::getRoomBkgMusicPath(1), c.path);
        // No music file is in the writable folder at this point in any round, because each round
        // that writes one also deletes it.
        EXPECT_FALSE(rooms()->roomMusicAvailable(1));
        if (c.art || c.music) {
            writable.write("Audio/Background/beach.ogg", "OggS");
            EXPECT_TRUE(rooms()->roomMusicAvailable(1)) << "found where the download puts it";
            ::unlink(writable.file("Audio/Background/beach.ogg").c_str());
        }
    }
}

TEST_F(RoomAssetsManagerTest, AddressesAtA1280By720MediumScreen) {
    // The frame is 1280 x 720 and the design size 480 x 320. The art address must carry the frame
    // size, and its last part is the art folder's name.
    engine::testing::setUpWindow(1280, 720, 480, 320);
    engine::EngineFileUtils::getInstance()->setArtFolder("medium");
    EXPECT_EQ(RoomAssetsManager::getRoomAssetURL(8),
              "https://" + server->hostAndPort() + "/resource/roomassets/room/8/w/1280/h/720/s/medium");
    EXPECT_EQ(RoomAssetsManager::getRoomBkgMusicURL(8),
              "https://" + server->hostAndPort() + "/resource/bkgmusic/room/8");
}

TEST_F(RoomAssetsManagerTest, AvailabilityAndRefusedDownloads) {
    // Shipped art counts as available without any file in the writable folder, and for the same
    // room a download is refused.
    EXPECT_TRUE(rooms()->roomAssetsAvailable(1)) << "art that ships with the app";
    EXPECT_FALSE(rooms()->roomAssetsDownloadable(1));
    EXPECT_FALSE(rooms()->downloadRoomAssetsAsync(1, nullptr));
    // Ids 0 and 99 have no room in the table. They must give false, not a crash, from each of
    // these calls.
    EXPECT_FALSE(rooms()->roomAssetsAvailable(0));
    EXPECT_FALSE(rooms()->roomAssetsAvailable(99));
    EXPECT_FALSE(rooms()->roomAssetsDownloadable(99));
    EXPECT_FALSE(rooms()->roomMusicDownloadable(99));
    EXPECT_FALSE(rooms()->downloadRoomAssetsAsync(99, nullptr));
    EXPECT_FALSE(rooms()->downloadRoomMusicAsync(99, nullptr));
    EXPECT_FALSE(rooms()->downloadRoomMusicAsync(7, nullptr)) << "egypt's music is not downloadable";

    EXPECT_TRUE(rooms()->roomAssetsDownloadable(7));
    std::vector<std::string> files = sixFiles(7);
    // Each round leaves exactly one of the six files missing. Round 0 removes the first and writes
    // the other five; round 1 writes the first back and removes the second. A check that forgot
    // one file would answer true in that file's round.
    for (size_t missing = 0; missing < files.size(); ++missing) {
        for (size_t i = 0; i < files.size(); ++i) {
            if (i == missing)
                ::unlink(files[i].c_str());
            else
                writable.write(files[i].substr(w().size()), "x");
        }
        EXPECT_FALSE(rooms()->roomAssetsAvailable(7)) << "without " << files[missing];
    }
    // The last round left the sixth file missing, so writing it completes the set and the answer
    // turns to true.
    writable.write(files[files.size() - 1].substr(w().size()), "x");
    EXPECT_TRUE(rooms()->roomAssetsAvailable(7));
    EXPECT_FALSE(rooms()->downloadRoomAssetsAsync(7, nullptr)) << "already there";
    // The refusals are decided on the device: none of the calls above led to a request.
    EXPECT_TRUE(server->recorded().empty());
}

TEST_F(RoomAssetsManagerTest, OnlyPlainRoomNamesStandInPaths) {
    // These names are empty or hold a slash, dot, space or percent sign. The name becomes part of
    // a file path, so one such character is enough to refuse it, even the single dot in "egypt.x".
    const std::vector<std::string> hostile = {"../../evil", "a/b", "", "egypt.x", "sp ace", "%2e%2e"};
    RoomData* room = RoomsData::getRoomData(8);
    ASSERT_NE(room, nullptr);
    RoomHeard heard;
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        room->setName(name);
        // A refused name gives an empty path, not a cleaned-up one, and the availability and
        // download calls below then answer false.
        EXPECT_EQ(RoomAssetsManager::getRoomPlistPath(8), "");
        EXPECT_EQ(RoomAssetsManager::getRoomLobbySpriteSheetPath(8), "");
        EXPECT_EQ(RoomAssetsManager::getRoomBkgMusicPath(8), "");
        EXPECT_EQ(RoomAssetsManager::getRoomBkgMusicDownloadPath(8), "");
        EXPECT_FALSE(rooms()->roomAssetsAvailable(8));
        EXPECT_FALSE(rooms()->roomMusicAvailable(8));
        EXPECT_FALSE(rooms()->downloadRoomAssetsAsync(8, &heard));
        EXPECT_FALSE(rooms()->downloadRoomMusicAsync(8, nullptr));
    }
    // Letters of either case, digits, underscore and hyphen are accepted and go into the path
    // unchanged.
    for (const std::string name : {"winter", "Winter_2", "a-b"}) {
        room->setName(name);
        EXPECT_EQ(RoomAssetsManager::getRoomPlistPath(8), w() + "Images/BingoGame/" + name + ".plist");
    }
    EXPECT_TRUE(server->recorded().empty());
    // Nothing was left waiting in the queue either, so no request could follow later.
    EXPECT_EQ(DownloadManager::getInstance()->pendingCount(), 0u);
}

TEST_F(RoomAssetsManagerTest, ArtPackArrivesWithItsMusic) {
    RoomHeard heard;
    ASSERT_TRUE(rooms()->downloadRoomAssetsAsync(8, &heard));
    // The job is counted as soon as the call returns, before any frame has run.
    EXPECT_EQ(rooms()->pendingArtJobs(), 1u);
    ASSERT_TRUE(runUntilIdle());
    // Exactly one completion is expected, with code 0. Progress may come any number of times, so
    // the loop below checks just its room id.
    ASSERT_EQ(heard.completions, (std::vector<std::pair<int, int>>{{8, 0}}));
    for (const auto& p : heard.progress) EXPECT_EQ(p.first, 8);
    EXPECT_TRUE(rooms()->roomAssetsAvailable(8));
    // The pack unpacks into Images/BingoGame, but availability looks for music in
    // Audio/Background, so the file has to be moved before room 8's music counts as there.
    EXPECT_TRUE(writable.exists("Audio/Background/winter.ogg")) << "the pack's music is moved";
    EXPECT_FALSE(writable.exists("Images/BingoGame/winter.ogg"));
    EXPECT_TRUE(rooms()->roomMusicAvailable(8));
    EXPECT_FALSE(rooms()->downloadRoomMusicAsync(8, nullptr)) << "its music is there now";
    EXPECT_FALSE(writable.exists("Images/BingoGame/Room8.zip")) << "the zip is deleted";
    EXPECT_EQ(rooms()->pendingArtJobs(), 0u);
    auto asked = server->recorded();
    // One request brought both art and music; the refused music download above added none.
    ASSERT_EQ(asked.size(), 1u);
    // rfind with start 0 matches only at the beginning, so this is a prefix test. It fixes the 480
    // x 320 size and leaves the art folder's name open.
    EXPECT_EQ(asked[0].path.rfind("/resource/roomassets/room/8/w/480/h/320/s/", 0), 0u) << asked[0].path;
    EXPECT_TRUE(asked[0].encrypted);
}

// The move never overwrites: with music already in place, the player's file keeps its content and
// the art folder keeps the unpacked one.
TEST_F(RoomAssetsManagerTest, PackMusicLeavesAnExistingMusicFileAlone) {
    writable.write("Audio/Background/winter.ogg", "the music already here");
    RoomHeard heard;
    ASSERT_TRUE(rooms()->downloadRoomAssetsAsync(8, &heard));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(readFile(writable.file("Audio/Background/winter.ogg")), "the music already here");
    EXPECT_TRUE(writable.exists("Images/BingoGame/winter.ogg")) << "and the unpacked copy stays";
}

TEST_F(RoomAssetsManagerTest, FailedPacksStillReportMoveTheMusicAndDeleteTheZip) {
    struct Case {
        const char* name;
        std::function<void(servers::backend::BackendFaults&)> arm;
        int code;
    };
    // The first case fails in the transfer. The second delivers bytes that open with a zip
    // signature but hold no archive, so the transfer succeeds and unpacking fails, which gives a
    // different code.
    const std::vector<Case> cases = {
        {"404", [](servers::backend::BackendFaults& f) { f.httpStatus("/resource/roomassets", 404); },
         DownloadManager::kDownloadTransferFailed},
        {"damaged pack", [](servers::backend::BackendFaults& f) { f.zip(8, std::string("PK\x03\x04 cut")); },
         DownloadManager::kDownloadUnzipFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the pack's music left from an earlier pack is moved even when this one fails.
        writable.write("Images/BingoGame/winter.ogg", "earlier");
        c.arm(server->faults());
        RoomHeard heard;
        ASSERT_TRUE(rooms()->downloadRoomAssetsAsync(8, &heard));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(heard.completions, (std::vector<std::pair<int, int>>{{8, c.code}}));
        EXPECT_FALSE(rooms()->roomAssetsAvailable(8));
        // A failed pack must leave none of the six files behind, since room availability is judged
        // by their presence.
        for (const std::string& file : sixFiles(8))
            EXPECT_FALSE(engine::EngineFileUtils::getInstance()->isFileExists(file));
        EXPECT_FALSE(writable.exists("Images/BingoGame/Room8.zip"));
        // The content shows that this is the file written at the start of the round. It is then
        // deleted, because a file already here would block the move in the next round.
        EXPECT_EQ(readFile(writable.file("Audio/Background/winter.ogg")), "earlier");
        ::unlink(writable.file("Audio/Background/winter.ogg").c_str());
        // Clearing the faults keeps the first round's 404 from answering the second round's
        // request.
        server->faults().clearAll();
    }
}

TEST_F(RoomAssetsManagerTest, RemovedDelegateHearsNothingAndTheJobStillEnds) {
    RoomHeard heard;
    ASSERT_TRUE(rooms()->downloadRoomAssetsAsync(7, &heard));
    // The delegate leaves after the job has started and before any frame runs. The manager itself
    // still listens to the job, so the files are unpacked, the zip is deleted and the count
    // returns to 0.
    rooms()->removeDelegate(&heard);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(heard.completions.empty());
    EXPECT_TRUE(heard.progress.empty());
    EXPECT_TRUE(rooms()->roomAssetsAvailable(7));
    EXPECT_FALSE(writable.exists("Images/BingoGame/Room7.zip"));
    EXPECT_EQ(rooms()->pendingArtJobs(), 0u);
}

TEST_F(RoomAssetsManagerTest, CompletionOutsideTheRoomRangeOnlyDeletesTheZip) {
    RoomHeard heard;
    // The job is built by hand and passed straight to the manager's callbacks, so its address is
    // never fetched. adopt takes over the reference that new created, and the RefPtr releases it
    // at the end.
    auto job = RefPtr<DownloadableContent>::adopt(new DownloadableContent("https://x/", "/nowhere", rooms()));
    job->setRoomId(99);
    job->setRoomDelegate(&heard);
    // The zip's name comes from the room id alone, so it can be found and deleted even though room
    // 99 has no entry in the table.
    std::string zip = writable.write("Images/BingoGame/Room99.zip", "zip");
    rooms()->onProgress(job, 50);
    rooms()->onComplete(job, DownloadManager::kDownloadOK);
    EXPECT_TRUE(heard.completions.empty());
    EXPECT_TRUE(heard.progress.empty());
    EXPECT_FALSE(writable.exists("Images/BingoGame/Room99.zip"));
}

TEST_F(RoomAssetsManagerTest, MusicDownloadReportsToTheCallerAndCanBeDetached) {
    // Music jobs report to a download delegate, which receives the content object itself, and not
    // to the room delegate used for art.
    RecordingDelegate caller;
    ASSERT_TRUE(rooms()->downloadRoomMusicAsync(8, &caller));
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(caller.completions(), 1);
    EXPECT_EQ(caller.lastCode(), DownloadManager::kDownloadOK);
    EXPECT_EQ(caller.heard.back().content->getRoomId(), 8);
    // Comparing the bytes with the fixture proves that the file arrived whole, not merely that one
    // exists.
    EXPECT_EQ(readFile(writable.file("Audio/Background/winter.ogg")), readFile(repositoryFixtures() + "/music/8.ogg"));
    EXPECT_TRUE(rooms()->roomMusicAvailable(8));

    ::unlink(writable.file("Audio/Background/winter.ogg").c_str());
    // The first file was deleted just above, since a download is refused while the music is there.
    RecordingDelegate leaving;
    ASSERT_TRUE(rooms()->downloadRoomMusicAsync(8, &leaving));
    // Detaching silences the caller but does not cancel the job, so the music still arrives.
    rooms()->removeMusicDelegate(&leaving);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(leaving.heard.empty());
    EXPECT_TRUE(rooms()->roomMusicAvailable(8));
}

}  // namespace
}  // namespace apptest
