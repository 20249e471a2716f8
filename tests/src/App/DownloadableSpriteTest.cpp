// The image cache's sprite: cache hits, downloads into the cache through the backend stand-in,
// scaling to a target, the placeholder and its busy indicator, and a sprite that goes away first.
#include <gtest/gtest.h>

#include <string>

#include "App/DownloadableSprite.h"
#include "DownloadTestSupport.h"
#include "UI/LoadingSpin.h"
#include "engine/FileUtils.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "servers/backend/BackendFaults.h"

namespace apptest {
namespace {

using engine::RefPtr;

// Expected content comes from the fixture picture on disk and expected paths are put together
// here, so the sprite's own path building is checked against a second source. The cache folder,
// the server and the frame loop are inherited from DownloadTest.
class DownloadableSpriteTest : public DownloadTest {
protected:
    std::string poster() const { return readFile(repositoryFixtures() + "/images/poster.png"); }
    std::string posterUrl() const { return url("/assets/images/poster.png"); }
    // Joins folder and digest by hand instead of asking constructImageFilePath, which would make
    // the comparison of the two meaningless.
    std::string cacheFile(const std::string& forUrl) const {
        return cache.file("bingo_image_cache/" + DownloadableSprite::md5Hex(forUrl));
    }
};

// This program runs without the Java side, whose MD5 answers null: the digest is the sprite's own.
TEST_F(DownloadableSpriteTest, CacheFileIsNamedByTheUrlsMd5InLowercaseHexWithoutTheJavaSide) {
    // The bytes 00, 04 and 09 in this digest need their leading zero: without two digits for each
    // byte the name would be shorter than 32 characters.
    EXPECT_EQ(DownloadableSprite::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DownloadableSprite::md5Hex("http://a.b/c?d=1"), DownloadableSprite::md5Hex("http://a.b/c?d=1"));
    EXPECT_EQ(DownloadableSprite::md5Hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    // The path ends in a slash, so the digest can be appended to it directly.
    EXPECT_EQ(DownloadableSprite::getImageCachePath(), cache.path() + "/bingo_image_cache/");
    EXPECT_TRUE(cache.exists("bingo_image_cache"));
    EXPECT_EQ(DownloadableSprite::constructImageFilePath(posterUrl()), cacheFile(posterUrl()));
}

TEST_F(DownloadableSpriteTest, DownloadsIntoTheCacheAndScalesToFit) {
    RefPtr<DownloadableSprite> sprite =
        DownloadableSprite::createWithURL(posterUrl(), engine::Rect(0, 0, 80, 80), nullptr, true);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize().width, 80) << "without a placeholder it takes the target size";
    EXPECT_EQ(sprite->getContentSize().height, 80);
    // The indicator hangs on the sprite under a fixed tag, which is how its presence is checked
    // throughout. The ASSERT on the dynamic_cast ends the test on a wrong type, so the static_cast
    // after it is valid.
    engine::Node* spin = sprite->getChildByTag(DownloadableSprite::kBusyIndicatorTag);
    ASSERT_NE(dynamic_cast<LoadingSpin*>(spin), nullptr);
    EXPECT_TRUE(static_cast<LoadingSpin*>(spin)->isAnimating());
    // Half of the 80 wide target: the indicator is centred on the size the sprite takes before its
    // picture is there.
    EXPECT_EQ(spin->getPosition().x, 40);

    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sprite->getChildByTag(DownloadableSprite::kBusyIndicatorTag), nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 160);
    EXPECT_EQ(sprite->getContentSize().height, 120);
    // The picture is 160 x 120 and the target 80 x 80. The width allows 80 / 160 = 0.5 and the
    // height 80 / 120 = 0.67; the smaller ratio wins, so it shows as 80 x 60. The content size
    // above stays unscaled.
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.5f);
    EXPECT_EQ(readFile(cacheFile(posterUrl())), poster());
    EXPECT_TRUE(DownloadableSprite::isSpriteDownloaded(posterUrl()));
}

TEST_F(DownloadableSpriteTest, CacheHitShowsAtOnceWithoutADownload) {
    // The file has to be in place before the create, which looks into the cache and decides there
    // whether a download is needed.
    cache.write("bingo_image_cache/" + DownloadableSprite::md5Hex(posterUrl()), poster());
    RefPtr<DownloadableSprite> sprite =
        DownloadableSprite::createWithURL(posterUrl(), engine::Rect(0, 0, 80, 80), "Images/Common/popUpBox.png", true);
    ASSERT_TRUE(sprite);
    // A sprite holds a content object only when a download was begun for it. The placeholder given
    // above does not show either: the width is the picture's 160 and not the placeholder's 90.
    EXPECT_EQ(sprite->getContent(), nullptr);
    EXPECT_EQ(sprite->getChildByTag(DownloadableSprite::kBusyIndicatorTag), nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 160);
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.5f);
    // Checked from both ends: no job waits in the manager, and the server has seen no request.
    EXPECT_EQ(DownloadManager::getInstance()->pendingCount(), 0u);
    EXPECT_TRUE(server->recorded().empty());
}

// A cache file counts only if it can be read as a picture. The file exists here, yet
// isSpriteDownloaded answers false and the create starts a download that replaces the bad bytes
// under the same name.
TEST_F(DownloadableSpriteTest, DamagedCacheFileIsDownloadedAgain) {
    std::string file = cache.write("bingo_image_cache/" + DownloadableSprite::md5Hex(posterUrl()), "not a picture");
    EXPECT_FALSE(DownloadableSprite::isSpriteDownloaded(posterUrl()));
    RefPtr<DownloadableSprite> sprite = DownloadableSprite::createWithURLSpriteFrameName(posterUrl(), nullptr, false);
    ASSERT_TRUE(sprite);
    EXPECT_NE(sprite->getContent(), nullptr);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(readFile(file), poster());
    EXPECT_EQ(sprite->getContentSize().width, 160);
}

TEST_F(DownloadableSpriteTest, FailedDownloadKeepsThePlaceholder) {
    // The fault is set for the folder's path, which covers the poster below it.
    server->faults().httpStatus("/assets/images", 404);
    RefPtr<DownloadableSprite> sprite =
        DownloadableSprite::createWithURL(posterUrl(), "Images/Common/popUpBox.png", true);
    ASSERT_TRUE(sprite);
    // Kept from before the download ends, so that comparing pointers later shows that the texture
    // was not exchanged.
    engine::Texture* placeholder = sprite->getTexture();
    ASSERT_NE(sprite->getChildByTag(DownloadableSprite::kBusyIndicatorTag), nullptr);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sprite->getTexture(), placeholder);
    EXPECT_EQ(sprite->getContentSize().width, 90);
    EXPECT_EQ(sprite->getChildByTag(DownloadableSprite::kBusyIndicatorTag), nullptr);
    // The 404 leaves no file behind, so the next sprite for this URL does not find an error page
    // in the cache.
    EXPECT_FALSE(engine::EngineFileUtils::getInstance()->isFileExists(cacheFile(posterUrl())));
}

TEST_F(DownloadableSpriteTest, SpriteGoneBeforeCompletionGetsNoCallAndTheFileStillLands) {
    // Declared outside the block so that the download object outlives the sprite and its delegate
    // can still be examined.
    RefPtr<DownloadableContent> content;
    {
        RefPtr<DownloadableSprite> sprite = DownloadableSprite::createWithURL(posterUrl(), nullptr, true);
        ASSERT_TRUE(sprite);
        content = sprite->getContent();
    }
    engine::testing::runFrames(1);  // the pool lets the sprite go
    // The sprite has taken itself off as the delegate. A pointer left here would dangle when the
    // download completes.
    EXPECT_EQ(content->getDelegate(), nullptr);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(readFile(cacheFile(posterUrl())), poster());
}

// Both sprites ask before a frame has run, so neither can find the other's finished file in the
// cache.
TEST_F(DownloadableSpriteTest, SpritesForOneUrlShareOneWholeCacheFile) {
    RefPtr<DownloadableSprite> a = DownloadableSprite::createWithURL(posterUrl(), nullptr, false);
    RefPtr<DownloadableSprite> b = DownloadableSprite::createWithURL(posterUrl(), nullptr, false);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(readFile(cacheFile(posterUrl())), poster());
    // The exact listing also rules out a partial or temporary file left beside the finished one.
    EXPECT_EQ(listFolder(cache.file("bingo_image_cache")),
              std::vector<std::string>{DownloadableSprite::md5Hex(posterUrl())});
    EXPECT_EQ(a->getContentSize().width, 160);
    EXPECT_EQ(b->getContentSize().width, 160);
}

TEST_F(DownloadableSpriteTest, WithoutACacheFolderNothingIsCachedOrDownloaded) {
    // The override and the platform's folders are both emptied, so that no source for a cache path
    // remains.
    engine::EngineFileUtils::getInstance()->setCachePathOverride("");
    engine::EngineFileUtils::getInstance()->setPlatformFolders({});
    EXPECT_EQ(DownloadableSprite::getImageCachePath(), "");
    EXPECT_EQ(DownloadableSprite::constructImageFilePath(posterUrl()), "");
    EXPECT_FALSE(DownloadableSprite::isSpriteDownloaded(posterUrl()));
    // The busy indicator is asked for but not shown, since there is no download whose end would
    // take it away. The placeholder still gives the sprite its picture and its width of 90.
    RefPtr<DownloadableSprite> sprite =
        DownloadableSprite::createWithURL(posterUrl(), "Images/Common/popUpBox.png", true);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContent(), nullptr);
    EXPECT_EQ(sprite->getChildByTag(DownloadableSprite::kBusyIndicatorTag), nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 90);
    EXPECT_EQ(DownloadManager::getInstance()->pendingCount(), 0u);
}

// Both ways to name a placeholder, by sprite frame and by image file, give null when it cannot be
// found. Passing no placeholder at all is allowed, as the tests above do.
TEST_F(DownloadableSpriteTest, MissingPlaceholderFailsTheCreate) {
    EXPECT_EQ(DownloadableSprite::createWithURLSpriteFrameName(posterUrl(), "no-such-frame.png", true), nullptr);
    EXPECT_EQ(DownloadableSprite::createWithURL(posterUrl(), "Images/none.png", false), nullptr);
    ASSERT_TRUE(runUntilIdle());  // the jobs those made still end, silently
}

}  // namespace
}  // namespace apptest
