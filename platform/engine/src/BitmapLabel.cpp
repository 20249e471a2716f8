/*
 * Parses text font descriptions into cached configurations and lays out label text as child
 * sprites. createWithFile resolves a font name and parses the file on a cache miss; setFntFile
 * then loads the page textures found beside it. Changes of text, width, alignment or font end in
 * rebuild, which replaces the glyph sprites, while colour and opacity go straight to the existing
 * ones. Font numbers stay in pixels until rebuild divides them by the content scale factor.
 */
#include "engine/BitmapLabel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "ResourceCaches.h"
#include "Utf8.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

namespace {

// Largest size, either side of zero, that intOf accepts for a number in a font file.
constexpr long kMaxMetric = 1 << 20;
// Page ids run from 0 to 63, which also bounds how far a page line can grow the page list.
constexpr size_t kMaxPages = 64;

// The parsed fonts by resolved path, with the names already reported as unusable; torn down with
// the other caches at shutdown.
struct FontCache {
    std::map<std::string, RefPtr<BMFontConfiguration>> configurations;
    std::set<std::string> reported;
};
Singleton<FontCache> gFontCache("BMFontConfiguration cache");

std::map<std::string, RefPtr<BMFontConfiguration>>& configurations() { return gFontCache.get()->configurations; }

// The key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> pairsOf(const std::string& line, std::string& tag) {
    std::map<std::string, std::string> pairs;
    // For the line `char id=65 x=2` the tag is "char" and the pairs are id to "65" and x to "2". A
    // word without an equals sign gets an empty value, an unclosed quote runs to the end of the
    // line, and a repeated key keeps its last value.
    size_t i = 0;
    const size_t n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(start, i - start);
    while (true) {
        skipSpace();
        if (i >= n) break;
        start = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(start, i - start);
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                ++i;
                start = i;
                while (i < n && line[i] != '"') ++i;
                value = line.substr(start, i - start);
                if (i < n) ++i;
            } else {
                start = i;
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
                value = line.substr(start, i - start);
            }
        }
        if (!key.empty()) pairs[key] = value;
    }
    return pairs;
}

// An absent optional key succeeds and leaves out untouched, so the caller's initial value serves
// as the default. A key that is present must be a whole decimal number even when optional: "12a"
// and an empty value both fail.
bool intOf(const std::map<std::string, std::string>& pairs, const char* key, long& out, bool required = true) {
    auto found = pairs.find(key);
    if (found == pairs.end()) return !required;
    const char* text = found->second.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value > kMaxMetric || value < -kMaxMetric) return false;
    out = value;
    return true;
}

// The name is later appended to the font's folder, so a leading slash, a backslash or ".."
// anywhere in it is refused. This also turns down a name such as "a..b.png".
bool safePageName(const std::string& name) {
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

// --- BMFontConfiguration ---

BMFontConfiguration* BMFontConfiguration::parse(const std::string& text) {
    auto* config = new BMFontConfiguration();
    bool haveCommon = false, ok = true;
    size_t lineStart = 0;
    // The first malformed line of a known kind ends the loop and fails the whole font.
    while (ok && lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string tag;
        const auto pairs = pairsOf(text.substr(lineStart, lineEnd - lineStart), tag);
        // For a last line without a newline this lands one past the end of the text, which ends
        // the loop.
        lineStart = lineEnd + 1;
        if (tag == "common") {
            // Only the line height, base and texture size are kept. The page count is merely
            // range-checked; the page lines decide which pages exist.
            long lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 1;
            ok = intOf(pairs, "lineHeight", lineHeight) && intOf(pairs, "base", base) &&
                 intOf(pairs, "scaleW", scaleW, false) && intOf(pairs, "scaleH", scaleH, false) &&
                 intOf(pairs, "pages", pages, false) && lineHeight > 0 && pages >= 0 &&
                 pages <= static_cast<long>(kMaxPages);
            config->lineHeight_ = static_cast<int>(lineHeight);
            config->base_ = static_cast<int>(base);
            config->scaleW_ = static_cast<int>(scaleW);
            config->scaleH_ = static_cast<int>(scaleH);
            haveCommon = true;
        } else if (tag == "page") {
            long id = -1;
            auto file = pairs.find("file");
            ok = intOf(pairs, "id", id) && id >= 0 && id < static_cast<long>(kMaxPages) && file != pairs.end() &&
                 safePageName(file->second);
            if (ok) {
                // Pages may come in any order. If id 2 comes first the list grows to three, with
                // empty names at 0 and 1 until their own lines fill them.
                if (config->pages_.size() <= static_cast<size_t>(id)) config->pages_.resize(id + 1);
                config->pages_[id] = file->second;
            }
        } else if (tag == "char") {
            long id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, xa = 0, page = 0;
            ok = intOf(pairs, "id", id) && intOf(pairs, "x", x) && intOf(pairs, "y", y) && intOf(pairs, "width", w) &&
                 intOf(pairs, "height", h) && intOf(pairs, "xoffset", xo, false) &&
                 intOf(pairs, "yoffset", yo, false) && intOf(pairs, "xadvance", xa, false) &&
                 intOf(pairs, "page", page, false) && id >= 0 && id <= 0x10FFFF && x >= 0 && y >= 0 && w >= 0 &&
                 h >= 0 && page >= 0 && page < static_cast<long>(kMaxPages);
            if (ok) {
                Glyph g;
                g.rect =
                    Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
                g.xOffset = static_cast<int>(xo);
                g.yOffset = static_cast<int>(yo);
                g.xAdvance = static_cast<int>(xa);
                g.page = static_cast<int>(page);
                config->glyphs_[static_cast<uint32_t>(id)] = g;
            }
        } else if (tag == "kerning") {
            long first = 0, second = 0, amount = 0;
            ok = intOf(pairs, "first", first) && intOf(pairs, "second", second) && intOf(pairs, "amount", amount) &&
                 first >= 0 && first <= 0x10FFFF && second >= 0 && second <= 0x10FFFF;
            // The pair is packed into one 64-bit key, first code in the upper half and second in
            // the lower, so (65, 86) and (86, 65) stay distinct. kerning() must pack the same way.
            if (ok)
                config->kernings_[(static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second)] =
                    static_cast<int>(amount);
        }
        // info, chars, kernings and unknown lines carry nothing the layout needs.
    }
    // Checked after the loop because a char line may precede its page line. There must be at least
    // one page, no gap in the ids, and no glyph on a page beyond the list; setFntFile and rebuild
    // index the pages relying on this.
    bool pagesComplete = !config->pages_.empty();
    for (const std::string& page : config->pages_)
        if (page.empty()) pagesComplete = false;
    for (const auto& entry : config->glyphs_)
        if (static_cast<size_t>(entry.second.page) >= config->pages_.size()) pagesComplete = false;
    if (!ok || !haveCommon || !pagesComplete) {
        // Deleted directly, as the object has not yet been handed to createAutoreleased.
        delete config;
        return nullptr;
    }
    return createAutoreleased(config, true);
}

// Returns null for an empty name or an unusable font. The cache is keyed by resolved path, so
// different names that resolve to the same file share one configuration.
BMFontConfiguration* BMFontConfiguration::createWithFile(const std::string& fntFile) {
    if (fntFile.empty()) return nullptr;
    EngineFileUtils* files = EngineFileUtils::getInstance();
    auto& cache = configurations();
    const std::string& resolved = files->fullPathRef(fntFile);
    {
        auto found = cache.find(resolved);
        if (found != cache.end()) return found->second;
    }
    const std::string full = resolved;  // copied before anything else resolves a name
    detail::ensureCachePurger();
    std::string text;
    BMFontConfiguration* config =
        detail::readResourceFile(full, text, detail::kMaxDocumentSize) ? parse(text) : nullptr;
    // Failures are not cached, so a later call reads the file again; the reported set is there to
    // keep the warning from repeating for the same path.
    if (!config) {
        if (detail::firstTime(gFontCache.get()->reported, full))
            logLine(LogLevel::Warning, "BitmapLabel: cannot use font '" + fntFile + "'");
        return nullptr;
    }
    // The cache takes its own reference, which keeps the configuration after the autorelease pool
    // lets go.
    cache[full] = config;
    return config;
}

void BMFontConfiguration::removeUnusedConfigurations() { detail::eraseUnused(configurations()); }
void BMFontConfiguration::removeAllConfigurations() { configurations().clear(); }

// The result points into this configuration's glyph map, so it must not be kept longer than the
// configuration.
const BMFontConfiguration::Glyph* BMFontConfiguration::glyph(uint32_t code) const {
    auto found = glyphs_.find(code);
    return found == glyphs_.end() ? nullptr : &found->second;
}

int BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
    auto found = kernings_.find((static_cast<uint64_t>(first) << 32) | second);
    return found == kernings_.end() ? 0 : found->second;
}

// --- BitmapLabel ---

namespace {

// Where one character goes, worked out before the line widths are known; alignment is added in a
// second pass.
struct PlacedGlyph {
    Rect rect;     // points, in the page
    Point corner;  // bottom-left on its line, before alignment
    int line;
    int page;
};

// Work lists that rebuild reuses to avoid allocating for each label. inUse marks them as taken, so
// a nested rebuild on the same thread does not overwrite them.
struct RebuildLists {
    static constexpr size_t kKeptCapacity = 4096;
    std::vector<detail::Utf8Char> chars;
    std::vector<PlacedGlyph> placed;
    std::vector<float> lineWidths;
    bool inUse = false;
    void release() {
        inUse = false;
        // One list grown past 4096 entries discards all three, so a single long text does not hold
        // its memory for the rest of the thread's life.
        if (chars.capacity() > kKeptCapacity || placed.capacity() > kKeptCapacity ||
            lineWidths.capacity() > kKeptCapacity)
            *this = RebuildLists();
    }
};
thread_local RebuildLists tRebuildLists;

}  // namespace

BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment, const Point& imageOffset) {
    auto* label = new BitmapLabel();
    return createAutoreleased(label, label->initWithString(text, fntFile, width, alignment, imageOffset));
}

BitmapLabel* BitmapLabel::create() {
    auto* label = new BitmapLabel();
    return createAutoreleased(label, label->init());
}

BitmapLabel::BitmapLabel() = default;

BitmapLabel::~BitmapLabel() = default;

bool BitmapLabel::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    // The setters and rebuild walk this list without a null check, so init must come before them.
    // A repeated init keeps the existing list.
    if (!glyphs_) glyphs_ = Array::create();
    return true;
}

bool BitmapLabel::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment, const Point& imageOffset) {
    // On a new label setFntFile rebuilds with no text yet. The fields below are then assigned
    // directly rather than through their setters, so the text is laid out once.
    if (!init() || !setFntFile(fntFile)) return false;
    width_ = width > 0 ? width : 0;
    alignment_ = alignment;
    imageOffset_ = imageOffset;
    text_ = text;
    rebuild();
    return true;
}

// The configuration and all page textures are gathered in locals first. If one cannot be loaded
// the method returns false and the label keeps its previous font.
bool BitmapLabel::setFntFile(const std::string& fntFile) {
    BMFontConfiguration* config = BMFontConfiguration::createWithFile(fntFile);
    if (!config) return false;
    std::vector<RefPtr<Texture>> pages;
    pages.reserve(config->getPageFiles().size());
    const size_t slash = fntFile.rfind('/');
    // Length of the folder part including its slash: 6 for "fonts/a.fnt", and 0 for a bare file
    // name.
    const size_t folder = slash == std::string::npos ? 0 : slash + 1;
    thread_local std::string pagePath;  // the page's name beside the font, built without a new string each time
    for (const std::string& page : config->getPageFiles()) {
        pagePath.assign(fntFile, 0, folder).append(page);
        Texture* texture = TextureCache::getInstance()->addImage(pagePath);
        if (!texture) return false;
        pages.push_back(texture);
    }
    configuration_ = config;
    pageTextures_ = std::move(pages);
    // front() is valid because parse rejects a font without pages.
    texture_ = pageTextures_.front();
    fntFile_ = fntFile;
    rebuild();
    return true;
}

void BitmapLabel::setString(const std::string& text) {
    text_ = text;
    rebuild();
}

void BitmapLabel::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    rebuild();
}

void BitmapLabel::setWidth(float width) {
    // Zero or less means no fixed width, and the widest line sets the box.
    width_ = width > 0 ? width : 0;
    rebuild();
}

void BitmapLabel::setColor(const Color3B& color) {
    // Kept for the sprites that later rebuilds create. Glyphs that now belong to another parent
    // are left alone.
    color_ = color;
    for (Object* o : *glyphs_) {
        auto* glyph = static_cast<Sprite*>(o);
        if (glyph->getParent() == this) glyph->setColor(color);
    }
}

void BitmapLabel::setOpacity(GLubyte opacity) {
    opacity_ = opacity;
    for (Object* o : *glyphs_) {
        auto* glyph = static_cast<Sprite*>(o);
        if (glyph->getParent() == this) glyph->setOpacity(opacity);
    }
}

// Runs in two passes: the first places characters from a pen at the left edge and collects line
// widths, the second aligns the lines and creates the sprites. Sprites still parented to the label
// are destroyed, so pointers to them should not be held across a text change.
void BitmapLabel::rebuild() {
    // Glyphs moved out of the label by their new owners stay where they are.
    for (Object* o : *glyphs_) {
        auto* glyph = static_cast<Sprite*>(o);
        if (glyph->getParent() == this) removeChild(glyph, true);
    }
    glyphs_->removeAllObjects();
    if (!configuration_) {
        setContentSize(Size(width_, 0));
        return;
    }
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    const BMFontConfiguration& font = *configuration_;
    // The lists below live only through this call: one set per thread serves every label (a
    // rebuild that starts inside another one takes lists of its own).
    RebuildLists own;
    const bool shared = !tRebuildLists.inUse;
    RebuildLists& lists = shared ? tRebuildLists : own;
    // Its destructor gives the shared lists back on every way out of the function, including an
    // exception.
    struct Release {
        bool shared;
        ~Release() {
            if (shared) tRebuildLists.release();
        }
    } release{shared};
    if (shared) tRebuildLists.inUse = true;
    std::vector<detail::Utf8Char>& chars = lists.chars;
    detail::decodeUtf8(text_, chars);
    std::vector<PlacedGlyph>& placed = lists.placed;
    placed.clear();
    placed.reserve(chars.size());
    std::vector<float>& lineWidths = lists.lineWidths;
    // Starts with one open line; each newline closes the current one with the pen position and
    // opens another.
    lineWidths.assign(1, 0.0f);
    float pen = 0;
    uint32_t previous = 0;
    for (const auto& c : chars) {
        // Newlines and characters missing from the font also get an entry, with an empty rectangle
        // on page 0. The index in placed thus stays equal to the character's index in the decoded
        // text.
        PlacedGlyph p{Rect(), Point(pen, 0), static_cast<int>(lineWidths.size()) - 1, 0};
        if (c.code == '\n') {
            p.corner = p.corner / scale;
            placed.push_back(p);
            lineWidths.back() = pen;
            lineWidths.push_back(0);
            pen = 0;
            previous = 0;
            continue;
        }
        if (const BMFontConfiguration::Glyph* g = font.glyph(c.code)) {
            // Zero means there is no left neighbour, as at the start of a line. The kerning moves
            // the pen itself, so the rest of the line shifts with it.
            const float kern = previous ? static_cast<float>(font.kerning(previous, c.code)) : 0.0f;
            pen += kern;
            p.rect = Rect(g->rect.origin.x / scale, g->rect.origin.y / scale, g->rect.size.width / scale,
                          g->rect.size.height / scale);
            // Offsets count down from the top of the line, so this turns them into a height above
            // the baseline. With base 26, offset 6 and height 20 the bottom is at 0; with offset
            // 10 and height 22 it is at -6, below the baseline.
            p.corner = Point(pen + g->xOffset, static_cast<float>(font.getBase() - g->yOffset) - g->rect.size.height);
            p.page = g->page;
            pen += g->xAdvance;
        } else {
            p.corner = Point(pen, 0);
        }
        p.corner = p.corner / scale;
        placed.push_back(p);
        previous = c.code;
    }
    lineWidths.back() = pen;
    // lineWidths has an entry even for empty text, which must count as no lines and give a height
    // of 0. The text "A\n" counts as two.
    const size_t lines = chars.empty() ? 0 : lineWidths.size();
    float widest = 0;
    for (float& w : lineWidths) {
        w /= scale;
        widest = std::max(widest, w);
    }
    // A fixed width only sets the box for alignment; lines are not wrapped to it.
    const float box = width_ > 0 ? width_ : widest;
    const float lineHeight = font.getLineHeight() / scale;
    setContentSize(Size(box, lines * lineHeight));

    glyphs_->reserve(static_cast<unsigned>(placed.size()));
    getChildren()->reserve(getChildrenCount() + static_cast<unsigned>(placed.size()));
    for (size_t k = 0; k < placed.size(); ++k) {
        const PlacedGlyph& p = placed[k];
        const float lineWidth = lineWidths[p.line];
        float shift = 0;
        // In a box of 100, a line of 60 moves by 20 when centred and by 40 when right-aligned. A
        // line wider than the box gets a negative shift and sticks out to the left.
        if (alignment_ == TextAlignment::Center) shift = (box - lineWidth) / 2;
        if (alignment_ == TextAlignment::Right) shift = box - lineWidth;
        const float lineBottom = (static_cast<float>(lines) - 1 - p.line) * lineHeight;
        // The label owns its glyphs from birth (its children and its glyph list): they are made
        // without a trip through the autorelease pool.
        auto glyph = RefPtr<Sprite>::adopt(new Sprite());
        // A sprite that fails to initialise is left out without disturbing the numbering of the
        // others.
        if (!glyph->initWithTexture(pageTextures_[p.page], p.rect)) continue;
        // Half the glyph's size takes the position from its bottom-left corner to its centre.
        glyph->setPosition(
            Point(p.corner.x + shift + p.rect.size.width / 2, lineBottom + p.corner.y + p.rect.size.height / 2) +
            imageOffset_);
        glyph->setColor(color_);
        glyph->setOpacity(opacity_);
        // The tag is the character's index in the decoded text, newlines included: in "A\nB" the B
        // has tag 2.
        addChild(glyph, 0, static_cast<int>(k));
        glyphs_->addObject(glyph);
    }
}

}  // namespace engine
