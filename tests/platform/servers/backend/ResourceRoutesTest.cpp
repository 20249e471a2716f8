/*
 * Checks the routes that serve files: room packs, music, images and generated profile pictures,
 * both over HTTPS and through the optional plain HTTP listener. Fixture files are written first,
 * and the bytes received are compared with the bytes on disk. Requests that are malformed, name
 * nothing or point outside the image folder must end in 404. The room tests start the server in
 * their fixture, whereas the image tests start it themselves because one of them changes the
 * configuration and restarts.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;

// A room pack with the given entries, written with minizip.
std::string writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the archive's central directory, so the file is complete only now and must
    // not be read back earlier.
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ResourceRoutes : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Creates the folder first because zipOpen does not create missing directories.
        testsupport::makeDirs(dir.file("rooms"));
        // Keeps the exact bytes of the archive, so the tests can compare the download with them
        // without unpacking it.
        pack =
            writeZip(dir.file("rooms/7.zip"),
                     {{"room_7.plist", "<plist/>"}, {"room_7.png", std::string(300, '\x89')}, {"Room7.ogg", "OggS"}});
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
    // Another size and an empty art folder give the same pack: only the room number selects the
    // file.
    EXPECT_EQ(client->get("/resource/roomassets/room/7/w/640/h/480/s/").body, pack)
        << "an empty art folder name is fine";
    backendtest::HttpResult music = client->get("/resource/bkgmusic/room/7");
    EXPECT_EQ(music.status, 200);
    EXPECT_EQ(music.body, "OggS music");
    // The second pack request used a different path, so exactly one is recorded under this one.
    auto recorded = server->recordedFor("/resource/roomassets/room/7/w/1280/h/720/s/hd");
    EXPECT_EQ(recorded.size(), 1u);
}

TEST_F(ResourceRoutes, UnknownOrMalformedRoomsAreNotFound) {
    // The room must be a plain number with a file behind it: 8 and 9 have no file, and "7a", "-7"
    // and an encoded "../7" are refused although room 7 exists.
    for (const char* path : {"/resource/roomassets/room/8/w/1/h/1/s/", "/resource/roomassets/room/7a/w/1",
                             "/resource/roomassets/room/..%2F7/w/1", "/resource/roomassets",
                             "/resource/bkgmusic/room/9", "/resource/bkgmusic/room/-7", "/resource/bkgmusic"}) {
        EXPECT_EQ(client->get(path).status, 404) << path;
    }
}

TEST_F(ResourceRoutes, ZipOverrideServesDamagedPacks) {
    // Written to disk only to obtain its bytes; the entry names point outside any folder it would
    // be unpacked into.
    std::string hostile = writeZip(dir.file("hostile.zip"), {{"../escape.png", "x"}, {"/abs.png", "y"}});
    // The override wins over the real file of room 7 and also makes room 8 available, which has no
    // file. The bytes are served without checking that they form a valid archive.
    server->faults().zip(7, hostile);
    server->faults().zip(8, "PK\x03\x04 truncated");
    EXPECT_EQ(client->get("/resource/roomassets/room/7/w/1/h/1/s/").body, hostile);
    EXPECT_EQ(client->get("/resource/roomassets/room/8/w/1/h/1/s/").body, "PK\x03\x04 truncated");
}

class ImageRoutes : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        dir.write("images/poster.png", "poster bytes");
        dir.write("images/rooms/egypt.jpg", "jpeg bytes");
        // Lies beside the image folder, so a path that climbed one level would find a real file
        // and the 404 would not come from absence.
        dir.write("secret.txt", "outside the images");
    }
};

TEST_F(ImageRoutes, ImagesAreServedFromFixturesAndNothingOutsideThem) {
    startServer();
    backendtest::HttpResult poster = client->get("/assets/images/poster.png");
    EXPECT_EQ(poster.status, 200);
    EXPECT_EQ(poster.body, "poster bytes");
    EXPECT_EQ(poster.header("Content-Type"), "image/png");
    EXPECT_EQ(client->get("/assets/images/rooms/egypt.jpg").header("Content-Type"), "image/jpeg");
    for (const char* path : {"/assets/images/../secret.txt", "/assets/images/%2e%2e/secret.txt",
                             "/assets/images/rooms//egypt.jpg", "/assets/images", "/assets/images/",
                             "/assets/images/none.png", "/assets/images/rooms/..", "/assets/other/poster.png"}) {
        EXPECT_EQ(client->get(path).status, 404) << path;
    }
}

TEST_F(ImageRoutes, ProfilePictureIsASmallPngForAnyNumericId) {
    startServer();
    backendtest::HttpResult picture = client->get("/user/facebookprofilepic/fbid/100004");
    ASSERT_EQ(picture.status, 200);
    EXPECT_EQ(picture.header("Content-Type"), "image/png");
    // 24 bytes cover the 8-byte signature, the length and type of the first chunk at 4 bytes each,
    // and the width and height at 4 bytes each.
    ASSERT_GT(picture.body.size(), 24u);
    EXPECT_EQ(picture.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(picture.body.substr(12, 4), "IHDR");
    // The width is big-endian in bytes 16 to 19, so a small width shows in the last of them.
    EXPECT_EQ(static_cast<unsigned char>(picture.body[19]), 50u) << "50 pixels wide";
    // The picture depends on the id, so two players can be told apart.
    EXPECT_NE(client->get("/user/facebookprofilepic/fbid/100005").body, picture.body);
    for (const char* path :
         {"/user/facebookprofilepic/fbid/abc", "/user/facebookprofilepic/fbid/", "/user/facebookprofilepic"}) {
        EXPECT_EQ(client->get(path).status, 404) << path;
    }
}

TEST_F(ImageRoutes, PlainHttpListenerIsOffByDefaultAndServesOnlyImages) {
    startServer();
    EXPECT_EQ(server->plainImagesBaseUrl(), "");

    // Port 0 lets the system choose a free port, which is why the address is read from the server
    // after the restart.
    config.plainImagesPort = 0;
    testsupport::makeDirs(dir.file("rooms"));
    dir.write("rooms/7.zip", "PK pack");
    dir.write("music/7.ogg", "OggS");
    restartServer();
    std::string base = server->plainImagesBaseUrl();
    ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
    backendtest::HttpsClient plain(base, "");
    EXPECT_EQ(plain.get("/assets/images/poster.png").body, "poster bytes");
    EXPECT_EQ(plain.get("/user/facebookprofilepic/fbid/7").status, 200);
    // The pack and the music exist on disk, so these 404s show that the plain listener does not
    // offer those routes.
    for (const char* path : {"/resource/roomassets/room/7/w/1/h/1/s/", "/resource/bkgmusic/room/7",
                             "/info/mobilestart?sync=0&device=1", "/assets/images/../secret.txt"}) {
        EXPECT_EQ(plain.get(path).status, 404) << path;
    }
    auto received = server->recordedFor("/assets/images/poster.png");
    ASSERT_EQ(received.size(), 1u);
    // The record notes which way a request came, so this proves that the image was fetched without
    // TLS.
    EXPECT_FALSE(received[0].encrypted);
    EXPECT_EQ(client->get("/resource/bkgmusic/room/7").body, "OggS") << "HTTPS still serves them";
}

}  // namespace
