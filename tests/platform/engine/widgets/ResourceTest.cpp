// Images, textures, sprite frames and sprites.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "WidgetTest.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteSheetUse.h"
#include "engine/Texture.h"
#include "engine/standin/Log.h"

namespace {

using namespace engine;
using engine::testing::advance;
using engine::testing::runFrames;

// Reads the whole file unchanged: binary mode stops line-end translation, and the stream buffer
// iterators do not skip white space. A file that can't be opened gives an empty vector, not an
// error.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using ResourceTest = WidgetTest;

TEST_F(ResourceTest, ImageSizesComeFromTheRealFileHeaders) {
    struct Case {
        const char* file;
        unsigned width, height;
        ImageFormat format;
    } cases[] = {{"tiny.png", 37, 21, ImageFormat::Png}, {"photo.jpg", 45, 29, ImageFormat::Jpeg}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = fileBytes(fixture(c.file));
        unsigned w = 0, h = 0;
        ImageFormat format = ImageFormat::Unknown;
        // Checks the header reader alone first, then the texture cache below, so a failure shows
        // which of the two is wrong.
        ASSERT_TRUE(readImageSize(bytes.data(), bytes.size(), w, h, &format));
        EXPECT_EQ(c.width, w);
        EXPECT_EQ(c.height, h);
        EXPECT_EQ(c.format, format);
        Texture* texture = TextureCache::getInstance()->addImage(c.file);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.width, texture->getPixelsWide());
        EXPECT_EQ(c.height, texture->getPixelsHigh());
        // PNG pictures are loaded with their colours already multiplied by alpha, JPEG pictures
        // are not. Sprites choose their default blending by this flag.
        EXPECT_EQ(c.format == ImageFormat::Png, texture->hasPremultipliedAlpha());
    }
}

TEST_F(ResourceTest, HeadersThatAreCutShortOrNotImagesGiveNoSize) {
    const auto png = fileBytes(fixture("tiny.png"));
    const auto jpeg = fileBytes(fixture("photo.jpg"));
    // A progressive frame header (SOF2) after an application segment.
    const std::vector<unsigned char> progressive = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC2, 0x00,
                                                    0x0B, 0x08, 0x00, 0x07, 0x00, 0x0D, 0x01, 0x01, 0x11, 0x00};
    // The scan starts before any frame header.
    const std::vector<unsigned char> scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
    std::vector<unsigned char> zeroWidth = png;
    // In a PNG the 8-byte signature and the 8 bytes of chunk length and type come first, so the
    // width fills bytes 16 to 19. The rest of the header stays valid, which leaves the zero width
    // as the sole reason to refuse it.
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    // The PNG cut at 20 bytes still holds its full width but no height, so half a size must count
    // as none. The empty case passes size 0 with a data pointer that may be null.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool ok;
        unsigned w, h;
    } cases[] = {
        {"progressive jpeg", progressive, true, 13, 7},
        {"png cut in the header", std::vector<unsigned char>(png.begin(), png.begin() + 20), false, 0, 0},
        {"jpeg cut before the frame", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 30), false, 0, 0},
        {"scan before frame", scanFirst, false, 0, 0},
        {"zero width", zeroWidth, false, 0, 0},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, false, 0, 0},
        {"empty", {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned w = 0, h = 0;
        EXPECT_EQ(c.ok, readImageSize(c.bytes.data(), c.bytes.size(), w, h));
        // The size is compared on success alone; nothing is promised here about the outputs after
        // a refusal.
        if (c.ok) {
            EXPECT_EQ(c.w, w);
            EXPECT_EQ(c.h, h);
        }
    }
}

TEST_F(ResourceTest, TexturesAreCachedByResolvedPathAndMissingFilesGiveNull) {
    TextureCache* cache = TextureCache::getInstance();
    Texture* first = cache->addImage("tiny.png");
    // The short name and the full path lead to the same file, so they must share one texture and
    // not load it twice.
    EXPECT_EQ(first, cache->addImage(fixture("tiny.png")));
    EXPECT_EQ(first, cache->textureForKey("tiny.png"));
    EXPECT_EQ(nullptr, cache->addImage("missing.png"));
    EXPECT_EQ(nullptr, cache->addImage("sheet-format0.plist"));  // not an image
    EXPECT_EQ(nullptr, Sprite::create("missing.png"));
}

TEST_F(ResourceTest, PointSizesDivideByTheContentScale) {
    // Set before anything is loaded, so that the texture, the sprite and the sheet frames are all
    // made under the factor 2.
    Director::getInstance()->setContentScaleFactor(2);
    Texture* texture = TextureCache::getInstance()->addImage("tiny.png");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(37u, texture->getPixelsWide());
    // 37 pixels / 2 = 18.5 points. Odd sizes keep their half and are not rounded.
    EXPECT_FLOAT_EQ(18.5f, texture->getContentSize().width);
    EXPECT_FLOAT_EQ(10.5f, texture->getContentSize().height);
    Sprite* sprite = Sprite::create("tiny.png");
    EXPECT_FLOAT_EQ(18.5f, sprite->getContentSize().width);

    // Sheet rectangles are pixels too.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet-format2.plist");
    SpriteFrame* red = SpriteFrameCache::getInstance()->spriteFrameByName("red.png");
    ASSERT_NE(nullptr, red);
    // The sheet gives red as 20 x 10 pixels, which makes 10 x 5 points; the pixel rectangle stays
    // available next to it.
    EXPECT_EQ(Rect(0, 0, 10, 5), red->getRect());
    EXPECT_EQ(Rect(0, 0, 20, 10), red->getRectInPixels());
}

// Four property list layouts describe one picture. They must come out as equal frames, so code
// that uses a sheet need not know its format.
TEST_F(ResourceTest, EverySheetFormatGivesTheSameFrames) {
    struct Expected {
        const char* name;
        Rect rect;
    } expected[] = {
        {"red.png", Rect(0, 0, 20, 10)}, {"green.png", Rect(22, 0, 16, 16)}, {"blue.png", Rect(0, 20, 30, 12)}};
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Loaded up front to compare pointers: each format's frames must use this cached texture and
    // not a copy of their own.
    Texture* sheet = TextureCache::getInstance()->addImage("sheet.png");
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE(format);
        const std::string plist = "sheet-format" + std::to_string(format) + ".plist";
        // Without this, frames left from the previous format could satisfy the checks when the
        // current one fails to load.
        frames->removeAllSpriteFrames();
        frames->addSpriteFramesWithFile(plist);
        EXPECT_TRUE(frames->isSheetLoaded(plist));
        for (const Expected& e : expected) {
            SpriteFrame* frame = frames->spriteFrameByName(e.name);
            ASSERT_NE(nullptr, frame) << e.name;
            EXPECT_EQ(e.rect, frame->getRect());
            EXPECT_EQ(e.rect.size, frame->getOriginalSize());
            EXPECT_EQ(Point(), frame->getOffset());
            EXPECT_FALSE(frame->isRotated());
            EXPECT_EQ(sheet, frame->getTexture());
        }
        EXPECT_EQ(nullptr, frames->spriteFrameByName("purple.png"));
    }
    // Format 3 aliases name the same frame.
    EXPECT_EQ(frames->spriteFrameByName("green.png"), frames->spriteFrameByName("verde.png"));
}

TEST_F(ResourceTest, ARotatedFrameKeepsItsUprightSize) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("rotated.plist");
    SpriteFrame* tall = SpriteFrameCache::getInstance()->spriteFrameByName("tall.png");
    ASSERT_NE(nullptr, tall);
    EXPECT_TRUE(tall->isRotated());
    // The frame lies on its side in the sheet, but its size is given as it looks upright, 12 wide
    // and 20 high. The sprite takes that size too and keeps the turn as a flag.
    EXPECT_EQ(Size(12, 20), tall->getRect().size);
    Sprite* sprite = Sprite::createWithSpriteFrame(tall);
    EXPECT_EQ(Size(12, 20), sprite->getContentSize());
    EXPECT_TRUE(sprite->isTextureRectRotated());
}

TEST_F(ResourceTest, MissingSheetsAndFramesAddNothingAndAreLoggedOnce) {
    // Made before the first load, so that it catches the warning.
    LogCapture capture;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("nowhere.plist");
    frames->addSpriteFramesWithFile("nowhere.plist");
    EXPECT_EQ(0u, frames->getFrameCount());
    // The second try of the same name is silent, so a screen that asks again and again does not
    // flood the log.
    EXPECT_EQ(1u, capture.lines(LogLevel::Warning).size());
    EXPECT_EQ(nullptr, Sprite::createWithSpriteFrameName("red.png"));

    // A sheet whose texture is missing adds nothing either.
    frames->addSpriteFramesWithFile("sheet-format2.plist", "no-texture.png");
    EXPECT_EQ(0u, frames->getFrameCount());
}

TEST_F(ResourceTest, ALaterSheetReplacesAFrameAndRemovalByFileKeepsTheReplacement) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("sheet-format1.plist");
    SpriteFrame* fromFirst = frames->spriteFrameByName("red.png");
    Sprite* user = Sprite::createWithSpriteFrame(fromFirst);  // keeps the old frame alive
    frames->addSpriteFramesWithFile("sheet-format2.plist");
    SpriteFrame* fromSecond = frames->spriteFrameByName("red.png");
    // The sprite keeps the first frame alive, so the new one cannot reuse its address and the
    // comparison of pointers means something.
    EXPECT_NE(fromFirst, fromSecond);
    EXPECT_EQ(fromFirst, user->displayFrame());

    // The name red.png now belongs to the second sheet. Removal by file must go by who supplied
    // the frame, not just by the names listed in the file.
    frames->removeSpriteFramesFromFile("sheet-format1.plist");
    EXPECT_EQ(fromSecond, frames->spriteFrameByName("red.png"));
    frames->removeSpriteFramesFromFile("sheet-format2.plist");
    EXPECT_EQ(nullptr, frames->spriteFrameByName("red.png"));
}

TEST_F(ResourceTest, PurgingKeepsWhatLiveNodesUse) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet-format2.plist");
    Sprite* sprite = Sprite::createWithSpriteFrameName("red.png");
    scene->addChild(sprite);
    TextureCache::getInstance()->addImage("tiny.png");
    // Objects fresh from a create call are still held by the pool, which would make unused ones
    // look used to the purge.
    runFrames(1);  // drains the pool

    Director::getInstance()->purgeCachedData();
    // The sprite in the scene shows red, so that frame and its sheet texture stay. Green and
    // tiny.png have no user and go, although green comes from the same sheet.
    EXPECT_EQ(sprite->displayFrame(), SpriteFrameCache::getInstance()->spriteFrameByName("red.png"));
    EXPECT_EQ(nullptr, SpriteFrameCache::getInstance()->spriteFrameByName("green.png"));
    EXPECT_NE(nullptr, TextureCache::getInstance()->textureForKey("sheet.png"));
    EXPECT_EQ(nullptr, TextureCache::getInstance()->textureForKey("tiny.png"));

    scene->removeChild(sprite);
    // Another frame lets go of what the pool may still hold of the removed sprite before the
    // second purge.
    runFrames(1);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(0u, SpriteFrameCache::getInstance()->getFrameCount());
    EXPECT_EQ(0u, TextureCache::getInstance()->getTextureCount());
}

// Two screens draw from one sheet: the first that closes and unloads it takes nothing from the
// second, the purge spares a held sheet even when no sprite shows a frame of it, and the last
// user's unload removes it.
TEST_F(ResourceTest, ASheetStaysWhileAnyUserHoldsIt) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Held by pointers so that the test can end each use at a chosen moment.
    auto first = std::make_unique<SpriteSheetUse>("sheet-format2.plist");
    auto second = std::make_unique<SpriteSheetUse>("sheet-format2.plist");
    EXPECT_TRUE(frames->isSheetLoaded("sheet-format2.plist"));
    EXPECT_EQ(frames->getSheetUsers("sheet-format2.plist"), 2u);

    // Two users are counted, so this unload removes nothing yet; it takes back just the first
    // user's hold.
    first->unload();
    first.reset();
    EXPECT_NE(frames->spriteFrameByName("red.png"), nullptr) << "the second user still draws from it";
    // Even a direct removal by file gives way to a hold, not just the unload of another user.
    frames->removeSpriteFramesFromFile("sheet-format2.plist");
    EXPECT_NE(frames->spriteFrameByName("red.png"), nullptr) << "no removal while a user holds it";
    runFrames(1);
    Director::getInstance()->purgeCachedData();
    // No sprite shows green, so the hold of the second user is what keeps it through the purge.
    EXPECT_NE(frames->spriteFrameByName("green.png"), nullptr) << "the purge spares a held sheet";
    EXPECT_NE(Sprite::createWithSpriteFrameName("green.png"), nullptr);

    // The count falls from 1 to 0 here, so the frames go at once, without waiting for a purge.
    second->unload();
    EXPECT_EQ(frames->getSheetUsers("sheet-format2.plist"), 0u);
    EXPECT_EQ(frames->spriteFrameByName("red.png"), nullptr);
    EXPECT_FALSE(frames->isSheetLoaded("sheet-format2.plist"));

    // An unload while another user holds the sheet takes effect as the last one lets go, unless a
    // new user came meanwhile.
    auto closing = std::make_unique<SpriteSheetUse>("sheet-format2.plist");
    auto lingering = std::make_unique<SpriteSheetUse>("sheet-format2.plist");
    // The wish to unload is remembered while the other user still holds the sheet.
    closing->unload();
    EXPECT_NE(frames->spriteFrameByName("red.png"), nullptr);
    // Destroying the object lets go of its hold. It never asked for an unload itself; the earlier
    // request is carried out now that the count is 0.
    lingering.reset();
    EXPECT_EQ(frames->spriteFrameByName("red.png"), nullptr) << "the last user took the unload with it";
    closing = std::make_unique<SpriteSheetUse>("sheet-format2.plist");
    lingering = std::make_unique<SpriteSheetUse>("sheet-format2.plist");
    closing->unload();
    // Taking a hold clears the pending request, so the sheet stays even after the count reaches 0
    // again two lines below.
    SpriteSheetUse newcomer("sheet-format2.plist");
    lingering.reset();
    // This is the object's own reset, not that of a smart pointer: it gives up the hold without
    // asking for an unload.
    newcomer.reset();
    EXPECT_NE(frames->spriteFrameByName("red.png"), nullptr) << "a new user cancelled the unload";

    // Letting go without unloading leaves the frames for the next user, and the purge may take them.
    SpriteSheetUse third("sheet-format2.plist");
    third.reset();
    EXPECT_NE(frames->spriteFrameByName("red.png"), nullptr);
    // The frames now have no user and no sprite, and once the pool is drained the purge is free to
    // take them.
    runFrames(1);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(frames->spriteFrameByName("red.png"), nullptr);
}

// A hold can outlive the engine's state it was counted in. Giving it up later must not lower the
// count of a new user of the same sheet.
TEST_F(ResourceTest, AHoldOfAnEarlierLifeCountsNothingInTheNext) {
    SpriteSheetUse old("sheet-format2.plist");
    engine::testing::endLife();
    // The new life knows neither the assets root nor the window, so both are set again before a
    // sheet can be found and loaded.
    engine::EngineFileUtils::getInstance()->setAssetsRoot(WIDGET_FIXTURES_DIR);
    engine::testing::setUpWindow(480, 320);
    // Fetched after the restart, because a pointer from the earlier life would not be valid here.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    SpriteSheetUse fresh("sheet-format2.plist");
    old.unload();
    // Had the old hold been subtracted, this would be 0 and the frames would have been unloaded
    // under the new user.
    EXPECT_EQ(frames->getSheetUsers("sheet-format2.plist"), 1u);
    EXPECT_NE(frames->spriteFrameByName("red.png"), nullptr);
}

TEST_F(ResourceTest, SpritesShowFramesAndTextureRectangles) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet-format0.plist");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    Sprite* sprite = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(Point(0.5f, 0.5f), sprite->getAnchorPoint());
    EXPECT_EQ(Size(20, 10), sprite->getContentSize());
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("red.png")));

    // Showing another frame resizes the sprite as well, from 20 x 10 to 30 x 12.
    sprite->setDisplayFrame(frames->spriteFrameByName("blue.png"));
    EXPECT_EQ(Size(30, 12), sprite->getContentSize());
    EXPECT_FALSE(sprite->isFrameDisplayed(frames->spriteFrameByName("red.png")));

    sprite->setTextureRect(Rect(0, 0, 5, 6));
    EXPECT_EQ(Size(5, 6), sprite->getContentSize());
    // No sheet frame has the rectangle set by hand, so the sprite must describe what it shows with
    // a frame that is not in the cache.
    SpriteFrame* shown = sprite->displayFrame();
    EXPECT_EQ(Rect(0, 0, 5, 6), shown->getRect());
    EXPECT_TRUE(sprite->isFrameDisplayed(shown));

    // The size comes from the part's rectangle, 3 x 4, and not from the 37 x 21 picture.
    Sprite* part = Sprite::create("tiny.png", Rect(1, 2, 3, 4));
    EXPECT_EQ(Size(3, 4), part->getContentSize());
    EXPECT_EQ(Size(0, 0), Sprite::create()->getContentSize());
    EXPECT_EQ(nullptr, Sprite::createWithTexture(nullptr));
    // A straight-alpha picture blends with its source alpha.
    EXPECT_EQ((BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}), Sprite::create("photo.jpg")->getBlendFunc());
    // The PNG is premultiplied, so its sprite keeps the default blending; multiplying by the
    // source alpha again would darken half-clear edges.
    EXPECT_EQ(BlendFunc{}, part->getBlendFunc());
}

TEST_F(ResourceTest, AnAnimationShowsItsFramesThroughTheCache) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("sheet-format3.plist");
    Array* list = Array::create(frames->spriteFrameByName("red.png"), frames->spriteFrameByName("green.png"),
                                frames->spriteFrameByName("blue.png"), nullptr);
    Animation* animation = Animation::createWithSpriteFrames(list, 0.1f);
    AnimationCache::getInstance()->addAnimation(animation, "Colours");
    // Put in the cache but never run, to give the purge below something to remove.
    AnimationCache::getInstance()->addAnimation(Animation::createWithSpriteFrames(list, 1), "Unused");
    ASSERT_EQ(animation, AnimationCache::getInstance()->animationByName("Colours"));
    EXPECT_EQ(nullptr, AnimationCache::getInstance()->animationByName("Nothing"));

    Sprite* sprite = Sprite::createWithSpriteFrameName("red.png");
    scene->addChild(sprite);
    sprite->runAction(Animate::create(AnimationCache::getInstance()->animationByName("Colours")));
    // At 0.1 s a frame, red shows until 0.1, green until 0.2 and blue after that. The checks at
    // 0.15 and 0.25 s fall in the middle of a frame, away from the changes.
    advance(0.15);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("green.png")));
    advance(0.1);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("blue.png")));

    // A running animation survives a purge; an unused one does not.
    sprite->runAction(RepeatForever::create(Animate::create(animation)));
    // Drains the pool, so that the unused animation is held by the cache alone when the purge
    // looks at it.
    runFrames(1);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(animation, AnimationCache::getInstance()->animationByName("Colours"));
    EXPECT_EQ(nullptr, AnimationCache::getInstance()->animationByName("Unused"));
}

TEST_F(ResourceTest, BatchNodesTakeOnlySpritesOfTheirTexture) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet-format2.plist");
    // The capacity of 2 is less than the three children added below, so the batch has to grow; it
    // is a starting size and not a limit.
    SpriteBatchNode* batch = SpriteBatchNode::create("sheet.png", 2);
    ASSERT_NE(nullptr, batch);
    LogCapture capture;
    for (int i = 0; i < 3; ++i) batch->addChild(Sprite::createWithSpriteFrameName("red.png"));
    // A batch draws its children from one texture, so a sprite of another picture and a node with
    // no picture are both left out, with a warning for each. Growing past the capacity adds no
    // warning.
    batch->addChild(Sprite::create("tiny.png"));
    batch->addChild(Node::create());
    EXPECT_EQ(3u, batch->getChildrenCount());
    EXPECT_GE(batch->getCapacity(), 3u);
    EXPECT_EQ(2u, capture.lines(LogLevel::Warning).size());
    auto* first = static_cast<Sprite*>(batch->getChildren()->objectAtIndex(0));
    // An accepted sprite knows its batch, not just the batch its sprites.
    EXPECT_EQ(batch, first->getBatchNode());
    EXPECT_EQ(nullptr, SpriteBatchNode::create("missing.png"));
}

}  // namespace
