/*
 * Checks over HTTP what the backend answers for room packs and room music. The fixture writes a
 * real zip and a music file into the test directory, starts the server on them and keeps the zip's
 * bytes, so that replies can be compared with what is on disk. One test replaces packs through the
 * server's fault settings instead.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;

// A room pack with the given entries, written with minizip.
std::string writeZip(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0,
                                      nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the zip's central directory, so the file is complete only after this and must
    // not be read earlier.
    zipClose(zip, nullptr);
    // Binary mode keeps the bytes unchanged on platforms that translate line ends.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ResourceRoutes : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        testsupport::makeDirs(dir.file("rooms"));
        // The picture is 300 bytes of 0x89, which is not valid text, so a reply that treated the
        // pack as text would not match.
        pack = writeZip(dir.file("rooms/7.zip"),
                        {{"room_7.plist", "<plist/>"}, {"room_7.png", std::string(300, '\x89')},
                         {"Room7.ogg", "OggS"}});
        dir.write("music/7.ogg", "OggS music");
        startServer();
    }
    std::string pack;
};

TEST_F(ResourceRoutes, RoomPackAndMusicAreServedByteForByte) {
    backendtest::HttpResult zip = client->get("/resource/roomassets/room/7/w/1280/h/720/s/hd");
    EXPECT_EQ(zip.status, 200);
    EXPECT_EQ(zip.header("Content-Type"), "application/zip");
    EXPECT_EQ(zip.body, pack);
    // Another size and an empty last segment still give the same pack.
    EXPECT_EQ(client->get("/resource/roomassets/room/7/w/640/h/480/s/").body, pack)
        << "an empty art folder name is fine";
    backendtest::HttpResult music = client->get("/resource/bkgmusic/room/7");
    EXPECT_EQ(music.status, 200);
    EXPECT_EQ(music.body, "OggS music");
    // The request for 640 by 480 has another path, so it does not add to this count.
    auto recorded = server->recordedFor("/resource/roomassets/room/7/w/1280/h/720/s/hd");
    EXPECT_EQ(recorded.size(), 1u);
}

TEST_F(ResourceRoutes, UnknownOrMalformedRoomsAreNotFound) {
    // Rooms 8 and 9 are well formed but have no file; "7a" and "-7" are not plain room numbers;
    // "..%2F7" decodes to "../7"; the two short paths name no room.
    for (const char* path : {"/resource/roomassets/room/8/w/1/h/1/s/", "/resource/roomassets/room/7a/w/1",
                             "/resource/roomassets/room/..%2F7/w/1", "/resource/roomassets",
                             "/resource/bkgmusic/room/9", "/resource/bkgmusic/room/-7",
                             "/resource/bkgmusic"}) {
        EXPECT_EQ(client->get(path).status, 404) << path;
    }
}

TEST_F(ResourceRoutes, ZipOverrideServesDamagedPacks) {
    std::string hostile = writeZip(dir.file("hostile.zip"), {{"../escape.png", "x"}, {"/abs.png", "y"}});
    // Room 7 also has a good pack on disk, so this shows that the override wins over the file.
    server->faults().zip(7, hostile);
    // Room 8 has no file, so its reply can come only from the override. The space after \x04 ends
    // the hex escape.
    server->faults().zip(8, "PK\x03\x04 truncated");
    EXPECT_EQ(client->get("/resource/roomassets/room/7/w/1/h/1/s/").body, hostile);
    EXPECT_EQ(client->get("/resource/roomassets/room/8/w/1/h/1/s/").body, "PK\x03\x04 truncated");
}

}  // namespace
