// Feeds the same bytes to the layout reader, the sprite-sheet reader and the BMFont parser. None
// may crash, hang or leak; whatever they build is released before the next input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "engine/standin/Log.h"

namespace {

struct Setup {
    engine::NodeLoaderLibrary* library;
    engine::Texture* sheet;
    Setup() {
        engine::setLogLevel(engine::LogLevel::Error);
        engine::GLView* view = engine::GLView::create("fuzz");
        view->setFrameSize(480, 320);
        engine::Director::getInstance()->setOpenGLView(view);
        library = engine::NodeLoaderLibrary::newDefaultLibrary();
        library->retain();
        sheet = engine::Texture::createWithPixels(256, 256);
        sheet->retain();
        engine::AutoreleasePool::current()->drain();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto* reader = new engine::LayoutReader(setup.library);
    reader->readData(bytes);
    reader->release();

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithData(bytes, setup.sheet, "fuzz.plist");
    frames->removeAllSpriteFrames();

    if (engine::BMFontConfiguration* font = engine::BMFontConfiguration::parse(bytes)) {
        // Lay some text out with it, as a label would.
        for (uint32_t c : {65u, 32u, 0x2219u}) font->glyph(c);
        font->kerning(65, 66);
    }

    engine::AutoreleasePool::current()->drain();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
