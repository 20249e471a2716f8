/*
 * Reads sprite sheets into named frames and keeps them until they are removed. A sheet goes from
 * property list to texture to addFrames, which checks each frame in pixels, converts it to points
 * and files it under its name and aliases together with the sheet's path. That path links the
 * frames, the record of loaded sheets and the counts of sheet users, so it must be the resolved
 * path in all of them. A sheet use adds to a count when taken and subtracts when let go, and the
 * frames of a sheet in use are not removed by file or as unused.
 */
#include "engine/SpriteFrame.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "PropertyList.h"
#include "ResourceCaches.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SpriteSheetUse.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

using detail::PlistValue;

// --- SpriteFrame ---

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    Texture* texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    // Without trim data the original size is the rectangle's own size and the offset is zero.
    return createWithTexture(texture, rect, false, Point(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Point& offset,
                                            const Size& originalSize) {
    if (!texture) return nullptr;
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    return createAutoreleased(frame, true);
}

SpriteFrame::~SpriteFrame() = default;

Rect SpriteFrame::getRectInPixels() const {
    // Frames are stored in points. This reverses the division in addFrames: at a scale of 2, a
    // width of 64 points is 128 pixels.
    const float s = Director::getInstance()->getContentScaleFactor();
    return Rect(rect_.origin.x * s, rect_.origin.y * s, rect_.size.width * s, rect_.size.height * s);
}

// --- Reading sheets ---

namespace {

// One frame as the sheet states it, before scaling. An original size left at zero means that the
// sheet gave none.
struct FrameData {
    Rect rect;  // pixels
    bool rotated = false;
    Point offset;
    Size original;
    std::vector<std::string> aliases;
};

bool numbersOf(const PlistValue* value, float* out, int count) {
    return value && value->kind == PlistValue::Kind::String && detail::parseNumbers(value->text, out, count);
}

bool numberOf(const PlistValue& dict, const char* key, float& out, bool required) {
    const PlistValue* value = dict.find(key);
    // A missing optional key succeeds and leaves the caller's value as it was. A key that is
    // present but malformed fails, optional or not.
    if (!value) return !required;
    if (!value->isNumber() && value->kind != PlistValue::Kind::String) return false;
    double n = value->number(NAN);
    // The bound of ten million, with the test for NaN and infinity, keeps the later scaling and
    // edge sums finite.
    if (!std::isfinite(n) || std::fabs(n) > 1e7) return false;
    out = static_cast<float>(n);
    return true;
}

bool readFrame(const PlistValue& dict, int format, FrameData& out) {
    if (dict.kind != PlistValue::Kind::Dict) return false;
    float v[4] = {0, 0, 0, 0};
    if (format == 0) {
        float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, ow = 0, oh = 0;
        if (!numberOf(dict, "x", x, true) || !numberOf(dict, "y", y, true) || !numberOf(dict, "width", w, true) ||
            !numberOf(dict, "height", h, true) || !numberOf(dict, "offsetX", ox, false) ||
            !numberOf(dict, "offsetY", oy, false) || !numberOf(dict, "originalWidth", ow, false) ||
            !numberOf(dict, "originalHeight", oh, false))
            return false;
        out.rect = Rect(x, y, w, h);
        out.offset = Point(ox, oy);
        // The sign is dropped, so an original width of -64 counts as 64.
        out.original = Size(std::fabs(ow), std::fabs(oh));
    } else {
        // Formats 1 and 2 name the keys one way, format 3 another; only 2 and 3 can rotate.
        const bool three = format == 3;
        if (!numbersOf(dict.find(three ? "textureRect" : "frame"), v, 4)) return false;
        out.rect = Rect(v[0], v[1], v[2], v[3]);
        if (const PlistValue* offset = dict.find(three ? "spriteOffset" : "offset")) {
            // The array is reused for pairs, which works because the rectangle has already been
            // copied out of it.
            if (!numbersOf(offset, v, 2)) return false;
            out.offset = Point(v[0], v[1]);
        }
        if (const PlistValue* source = dict.find(three ? "spriteSourceSize" : "sourceSize")) {
            if (!numbersOf(source, v, 2)) return false;
            out.original = Size(v[0], v[1]);
        }
        const PlistValue* rotated = format >= 2 ? dict.find(three ? "textureRotated" : "rotated") : nullptr;
        out.rotated = rotated && rotated->boolean();
        if (const PlistValue* aliases = dict.find("aliases")) {
            for (const PlistValue& alias : aliases->array)
                if (alias.kind == PlistValue::Kind::String && !alias.text.empty()) out.aliases.push_back(alias.text);
        }
    }
    // fitsTexture checks only the right and far edges, so negative origins and sizes have to be
    // refused here.
    if (out.rect.size.width < 0 || out.rect.size.height < 0 || out.rect.origin.x < 0 || out.rect.origin.y < 0)
        return false;
    if (out.original.width <= 0 || out.original.height <= 0) out.original = out.rect.size;
    return true;
}

// Whether the frame's place in the atlas lies inside the texture (a rotated frame lies on its side).
bool fitsTexture(const FrameData& f, const Texture* texture) {
    // A rotated frame of 100 by 40 takes up 40 across and 100 down in the atlas. The half pixel
    // allowed below accepts an edge at 512.4 in a 512 texture, but not one at 513.
    float w = f.rotated ? f.rect.size.height : f.rect.size.width;
    float h = f.rotated ? f.rect.size.width : f.rect.size.height;
    return f.rect.origin.x + w <= texture->getPixelsWide() + 0.5f &&
           f.rect.origin.y + h <= texture->getPixelsHigh() + 0.5f;
}

std::string replaceExtension(const std::string& path, const std::string& extension) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "ui.v2/sheet" becomes "ui.v2/sheet.png",
    // while "ui/sheet.plist" becomes "ui/sheet.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

}  // namespace

// --- SpriteFrameCache ---

namespace {
Singleton<SpriteFrameCache> gSpriteFrameCache("SpriteFrameCache");
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    SpriteFrameCache* cache = gSpriteFrameCache.get();
    detail::ensureCachePurger();
    return cache;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { addSpriteFramesFromSheet(plist, nullptr); }

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    addSpriteFramesFromSheet(plist, &textureFile);
}

void SpriteFrameCache::addSpriteFramesFromSheet(const std::string& plist, const std::string* textureFile) {
    if (plist.empty()) return;
    EngineFileUtils* files = EngineFileUtils::getInstance();
    const std::string& resolved = files->fullPathRef(plist);
    // The key is the resolved path, so two spellings that resolve to one file load it once.
    // Failures below return before the path is recorded, and a later call tries again.
    if (loadedSheets_.count(resolved)) return;
    const std::string full = resolved;  // copied before anything else resolves a name

    std::string document;
    PlistValue root;
    if (!detail::readResourceFile(full, document, detail::kMaxDocumentSize)) {
        if (detail::firstTime(reported_, full))
            logLine(LogLevel::Warning, "SpriteFrameCache: no sprite sheet '" + plist + "'");
        return;
    }
    if (!detail::parsePropertyList(document.data(), document.size(), root) || root.kind != PlistValue::Kind::Dict) {
        if (detail::firstTime(reported_, full))
            logLine(LogLevel::Warning, "SpriteFrameCache: '" + plist + "' is not a sprite sheet");
        return;
    }

    std::string texturePath;
    // The caller's texture comes first, then the one named in the metadata, then the sheet's own
    // name with ".png".
    if (textureFile && !textureFile->empty()) {
        texturePath = *textureFile;
    } else {
        const PlistValue* metadata = root.find("metadata");
        const PlistValue* name = metadata ? metadata->find("textureFileName") : nullptr;
        // The metadata name is taken relative to the sheet's folder. One that contains ".." or
        // starts with a slash is ignored in favour of the ".png" name.
        if (name && name->kind == PlistValue::Kind::String && !name->text.empty() &&
            name->text.find("..") == std::string::npos && name->text[0] != '/')
            texturePath = detail::folderOf(plist) + name->text;
        else
            texturePath = replaceExtension(plist, ".png");
    }
    Texture* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        if (detail::firstTime(reported_, full))
            logLine(LogLevel::Warning, "SpriteFrameCache: no texture '" + texturePath + "' for '" + plist + "'");
        return;
    }
    addFrames(root, texture, full);
    // Recorded whatever addFrames returned, so a sheet without usable frames is not read again on
    // each call.
    loadedSheets_.insert(full);
}

// Works on a document already in memory. The sheet name only labels the frames; the sheet is not
// recorded as loaded.
unsigned SpriteFrameCache::addSpriteFramesWithData(const std::string& document, Texture* texture,
                                                   const std::string& sheetName) {
    if (!texture) return 0;
    PlistValue root;
    if (!detail::parsePropertyList(document.data(), document.size(), root)) return 0;
    return addFrames(root, texture, sheetName);
}

unsigned SpriteFrameCache::addFrames(const PlistValue& root, Texture* texture, const std::string& sheetName) {
    const PlistValue* frames = root.find("frames");
    if (!frames || frames->kind != PlistValue::Kind::Dict) return 0;
    // A sheet with no format entry is read as format 0, the one with a separate number for each
    // field.
    int format = 0;
    if (const PlistValue* metadata = root.find("metadata"))
        if (const PlistValue* f = metadata->find("format")) format = static_cast<int>(f->number(-1));
    if (format < 0 || format > 3) {
        if (detail::firstTime(reported_, sheetName))
            logLine(LogLevel::Warning, "SpriteFrameCache: unsupported sheet format in '" + sheetName + "'");
        return 0;
    }

    // A scale of zero or less is replaced by 1, since the frame values are divided by it.
    const float scale =
        Director::getInstance()->getContentScaleFactor() > 0 ? Director::getInstance()->getContentScaleFactor() : 1.0f;
    unsigned added = 0;
    bool badFrame = false;
    for (const auto& entry : frames->dict) {
        FrameData data;
        // The fit is tested before scaling because both the frame data and the texture size are in
        // pixels here. A bad frame is skipped and the rest of the sheet still loads.
        if (entry.first.empty() || !readFrame(entry.second, format, data) || !fitsTexture(data, texture)) {
            badFrame = true;
            continue;
        }
        const Rect r(data.rect.origin.x / scale, data.rect.origin.y / scale, data.rect.size.width / scale,
                     data.rect.size.height / scale);
        SpriteFrame* frame = SpriteFrame::createWithTexture(
            texture, r, data.rotated, Point(data.offset.x / scale, data.offset.y / scale),
            Size(data.original.width / scale, data.original.height / scale));
        put(entry.first, frame, sheetName);
        // Aliases share the one frame object, and each name holds its own reference to it. The
        // returned count goes up once per frame, not per name.
        for (const std::string& alias : data.aliases) put(alias, frame, sheetName);
        ++added;
    }
    // The suffix gives this warning its own key, apart from the format warning for the same sheet.
    if (badFrame && detail::firstTime(reported_, sheetName + "#frames"))
        logLine(LogLevel::Warning, "SpriteFrameCache: skipped malformed frames in '" + sheetName + "'");
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame && !name.empty()) put(name, frame, "");
}

void SpriteFrameCache::put(const std::string& name, SpriteFrame* frame, const std::string& sheet) {
    // A later frame with the same name replaces the earlier one and its sheet, so removing the
    // first sheet then leaves that name in place.
    frames_[name] = Entry{frame, sheet};
}

void SpriteFrameCache::forgetSheet(const std::string& sheet) {
    // Once a sheet has lost a frame it must not count as loaded, or adding it again would return
    // early and never bring the frame back. Frames added by hand have an empty sheet name.
    if (!sheet.empty()) loadedSheets_.erase(sheet);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // dropSheetUse passes a path that is already resolved, so resolving it again must give the
    // same string for the comparison below to match.
    const std::string full = EngineFileUtils::getInstance()->fullPath(plist);
    if (isSheetHeld(full)) return;  // another user still draws from it
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second.sheet == full) {
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    loadedSheets_.erase(full);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto found = frames_.find(name);
    if (found == frames_.end()) return;
    // Has to come before the erase, because the sheet name passed by reference lives in the entry.
    forgetSheet(found->second.sheet);
    frames_.erase(found);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A frame filed under several names (aliases) counts one reference per name.
    std::map<SpriteFrame*, unsigned> names;
    for (const auto& entry : frames_) ++names[entry.second.frame];
    for (auto it = frames_.begin(); it != frames_.end();) {
        SpriteFrame* frame = it->second.frame;
        // Equal counts mean that only this cache holds the frame. With three names and three
        // references, the first erase leaves two of each, so lowering the name count lets the
        // remaining aliases go in the same pass.
        if (frame->retainCount() == names[frame] && !isSheetHeld(it->second.sheet)) {
            forgetSheet(it->second.sheet);
            --names[frame];
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeAllSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
    // Pending unloads are already met by the clearing. The user counts stay, because the uses they
    // stand for still exist and will be dropped later.
    unloadWhenFree_.clear();
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    return found == frames_.end() ? nullptr : found->second.frame;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const {
    return loadedSheets_.count(EngineFileUtils::getInstance()->fullPath(plist)) != 0;
}

// --- Sheet users ---

bool SpriteFrameCache::isSheetHeld(const std::string& full) const {
    if (full.empty()) return false;
    auto found = sheetUsers_.find(full);
    return found != sheetUsers_.end() && found->second > 0;
}

unsigned SpriteFrameCache::getSheetUsers(const std::string& plist) const {
    auto found = sheetUsers_.find(EngineFileUtils::getInstance()->fullPath(plist));
    return found == sheetUsers_.end() ? 0 : found->second;
}

std::string SpriteFrameCache::takeSheetUse(const std::string& plist, const std::string* textureFile) {
    addSpriteFramesFromSheet(plist, textureFile);
    std::string full = EngineFileUtils::getInstance()->fullPath(plist);
    // Counted even if the sheet failed to load, so each use taken has exactly one to drop. The
    // returned path is the key that dropSheetUse needs.
    ++sheetUsers_[full];
    unloadWhenFree_.erase(full);  // a new user wants the sheet kept
    return full;
}

void SpriteFrameCache::dropSheetUse(const std::string& full, bool unload) {
    auto found = sheetUsers_.find(full);
    if (found == sheetUsers_.end()) return;
    // The request outlives its user: if one of two users asks to unload, the count falls to 1 and
    // the frames stay. They go when the second lets go, even though that one did not ask.
    if (unload) unloadWhenFree_.insert(full);
    if (--found->second > 0) return;
    sheetUsers_.erase(found);
    if (unloadWhenFree_.erase(full)) removeSpriteFramesFromFile(full);
}

SpriteSheetUse::SpriteSheetUse(const std::string& plist) { take(plist, nullptr); }

SpriteSheetUse::SpriteSheetUse(const std::string& plist, const std::string& textureFile) { take(plist, &textureFile); }

// Only gives up the count; the frames stay cached unless an unload was asked for.
SpriteSheetUse::~SpriteSheetUse() { letGo(false); }

SpriteSheetUse::SpriteSheetUse(SpriteSheetUse&& other) noexcept : sheet_(std::move(other.sheet_)), life_(other.life_) {
    // A moved-from string may still hold text, and a path left behind would be counted down a
    // second time.
    other.sheet_.clear();
}

SpriteSheetUse& SpriteSheetUse::operator=(SpriteSheetUse&& other) noexcept {
    if (this != &other) {
        letGo(false);
        sheet_ = std::move(other.sheet_);
        life_ = other.life_;
        other.sheet_.clear();
    }
    return *this;
}

void SpriteSheetUse::hold(const std::string& plist) {
    // The new use is taken before the assignment drops the old one. Holding the same sheet again
    // takes its count from 1 to 2 and back, so it never reaches 0 in between.
    SpriteSheetUse next(plist);
    *this = std::move(next);
}

void SpriteSheetUse::hold(const std::string& plist, const std::string& textureFile) {
    SpriteSheetUse next(plist, textureFile);
    *this = std::move(next);
}

void SpriteSheetUse::reset() { letGo(false); }

void SpriteSheetUse::unload() { letGo(true); }

void SpriteSheetUse::take(const std::string& plist, const std::string* textureFile) {
    if (plist.empty()) return;
    // Marks which life of the singletons this use belongs to. After a shutdown raises the
    // generation from 0 to 1, letting go of a use marked 0 leaves the new cache's counts alone.
    life_ = Lifecycle::generation();
    sheet_ = SpriteFrameCache::getInstance()->takeSheetUse(plist, textureFile);
}

void SpriteSheetUse::letGo(bool unload) {
    // An empty path means nothing is held, so letting go twice counts down once.
    if (sheet_.empty()) return;
    const std::string full = std::move(sheet_);
    sheet_.clear();
    // A hold of an earlier life, or one let go once the cache is torn down, has nothing to count
    // down any more.
    SpriteFrameCache* cache = gSpriteFrameCache.peek();
    if (cache && life_ == Lifecycle::generation()) cache->dropSheetUse(full, unload);
}

}  // namespace engine
