/*
 * Maps a room id to its files and URLs, and runs the downloads that fill the writable folder. The
 * path getters choose between shipped and writable places from the room's flags, and the
 * availability checks test those same paths, so a finished download is noticed without any stored
 * state. A download starts only after those checks; art jobs then sit in artJobs_ until onComplete
 * removes them, while music jobs bypass this manager and are pruned from musicJobs_ later. The
 * lists exist so that delegates can be detached from jobs still under way.
 */
#include "App/RoomAssetsManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "App/AppLog.h"
#include "App/FileUtils.h"
#include "BingoGame/CollectionConfig.h"
#include "Data/RoomsData.h"
#include "Web/WebFrame.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Singleton.h"
#include "foundation/Format.h"

namespace {

engine::Singleton<RoomAssetsManager> gRoomAssetsManager("RoomAssetsManager");

constexpr const char* kArtFolder = "Images/BingoGame/";
constexpr const char* kMusicFolder = "Audio/Background/";
// In bytes; getRoomAssetURL cuts a longer art folder name to this length.
constexpr size_t kMaxArtFolderName = 127;

// A name that may stand in a path: letters, digits, "_" and "-", at least one.
bool isPlainName(const std::string& name) {
    // Needed because all_of answers true for an empty string. Dots and slashes fail the test
    // below, so a name such as "a/b" cannot change which folder a path points into.
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Callers that download or create files test this for "", since a path built on an empty base
// would turn into a relative one.
std::string writable() { return engine::EngineFileUtils::getInstance()->getWriteablePath(); }

bool artDownloadable(int roomId) {
    RoomData* room = RoomsData::getRoomData(roomId);
    return room && room->getArtAssetDownloadable();
}

bool musicDownloadable(int roomId) {
    RoomData* room = RoomsData::getRoomData(roomId);
    return room && room->getMusicDownloadable();
}

// The room's name when it may stand in a path, else "".
std::string plainRoomName(int roomId) {
    std::string name = RoomsData::getRoomName(roomId);
    return isPlainName(name) ? name : std::string();
}

// writable + "Images/BingoGame/" + prefix + N + suffix when the art downloads, else
// shipped + prefix + N + suffix; "" for a name that may not stand in a path.
std::string artPath(int roomId, const char* shippedFolder, const char* prefix, const char* suffix) {
    // Called for its side effect: the first use creates the writable folders, so they have been
    // set up before a caller gets a path into them.
    RoomAssetsManager::getInstance();
    std::string name = plainRoomName(roomId);
    if (name.empty()) return std::string();
    if (artDownloadable(roomId)) return writable() + kArtFolder + prefix + name + suffix;
    return std::string(shippedFolder) + prefix + name + suffix;
}

int numberOfRooms() { return RoomsData::getNumRooms(); }

// Room ids count from 1, so 0 and negative ids are out of range.
bool inRoomRange(int roomId) { return roomId >= 1 && roomId <= numberOfRooms(); }

}  // namespace

RoomAssetsManager* RoomAssetsManager::getInstance() {
    return gRoomAssetsManager.getOrMake([] { return new RoomAssetsManager(); },
                                        [](RoomAssetsManager* manager) { manager->makeFolders(); });
}

RoomAssetsManager::~RoomAssetsManager() {
    // The download manager may outlive this manager: its pending art jobs must not call back here.
    for (auto& job : artJobs_) job->setDelegate(nullptr);
}

void RoomAssetsManager::makeFolders() {
    std::string base = writable();
    if (base.empty()) return;
    // Parents stand before their children, so "Images/" has been tried before "Images/BingoGame/".
    // A failure is logged and the remaining folders are still attempted.
    for (const char* folder : {"Images/", "Images/BingoGame/", "Audio/", "Audio/Background/"}) {
        std::string path = base + folder;
        if (!FileUtils::DirectoryExists(path) && FileUtils::MakeDirectory(path) != 0)
            AppLog::warning("RoomAssetsManager: cannot make the folder %s", path.c_str());
    }
}

std::string RoomAssetsManager::getRoomPlistPath(int roomId) { return artPath(roomId, kArtFolder, "", ".plist"); }

std::string RoomAssetsManager::getRoomSpriteSheetPath(int roomId) { return artPath(roomId, kArtFolder, "", ".png"); }

std::string RoomAssetsManager::getRoomBackgroundPlistPath(int roomId) {
    return artPath(roomId, kArtFolder, "", "_background.plist");
}

std::string RoomAssetsManager::getRoomBackgroundSpriteSheetPath(int roomId) {
    return artPath(roomId, kArtFolder, "", "_background.jpg");
}

// The shipped folder matters only for shipped art. For a room named "Paris" this gives
// "Images/Lobby/lobby_Paris.plist" when shipped, but the writable folder plus
// "Images/BingoGame/lobby_Paris.plist" when downloadable, because the pack unpacks everything into
// one folder.
std::string RoomAssetsManager::getRoomLobbyPlistPath(int roomId) {
    return artPath(roomId, "Images/Lobby/", "lobby_", ".plist");
}

std::string RoomAssetsManager::getRoomLobbySpriteSheetPath(int roomId) {
    return artPath(roomId, "Images/Lobby/", "lobby_", ".png");
}

// The file name comes from the collection settings, not from the room's name, and has to pass the
// same plain-name test. A downloadable room that uses the default background still gets the
// shipped path. roomAssetsAvailable does not check this file.
std::string RoomAssetsManager::getRoomCollectionBackgroundPlistPath(int roomId) {
    getInstance();
    std::string name = CollectionConfig::getCollectionBackground(roomId);
    if (!isPlainName(name)) return std::string();
    if (artDownloadable(roomId) && !CollectionConfig::isCollectionBackgroundDefault(roomId))
        return writable() + kArtFolder + name + ".plist";
    return std::string(kArtFolder) + name + ".plist";
}

std::string RoomAssetsManager::getRoomBkgMusicPath(int roomId) {
    getInstance();
    std::string name = plainRoomName(roomId);
    if (name.empty()) return std::string();
    // Either flag is enough, because an art pack can bring the music along and
    // moveUnzippedMusicFile puts it in the same place as a music download.
    if (artDownloadable(roomId) || musicDownloadable(roomId)) return writable() + kMusicFolder + name;
    return std::string(kMusicFolder) + name;
}

// Ignores the room's flags: this is the target for writing, both for the music download and for
// the file moved out of an art pack.
std::string RoomAssetsManager::getRoomBkgMusicDownloadPath(int roomId) {
    getInstance();
    std::string name = plainRoomName(roomId);
    if (name.empty()) return std::string();
    return writable() + kMusicFolder + name + ".ogg";
}

std::string RoomAssetsManager::getRoomAssetFilePath(int roomId) {
    getInstance();
    // Named by id rather than by room name, so onComplete can find and delete the zip even if the
    // name is no longer plain.
    return foundation::format("%s%sRoom%d.zip", writable().c_str(), kArtFolder, roomId);
}

std::string RoomAssetsManager::getRoomPlistPathByRoomNum(int roomNum) {
    return getRoomPlistPath(RoomsData::getRoomIDByRoomNum(roomNum));
}

std::string RoomAssetsManager::getRoomBackgroundPlistPathByRoomNum(int roomNum) {
    return getRoomBackgroundPlistPath(RoomsData::getRoomIDByRoomNum(roomNum));
}

std::string RoomAssetsManager::getRoomAssetURL(int roomId) {
    // Both stay 0 in the URL when there is no view yet. With a 1024 by 768 view, room 3 and art
    // folder "hd", the URL ends in "room/3/w/1024/h/768/s/hd".
    int width = 0, height = 0;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        width = static_cast<int>(view->getFrameSize().width);
        height = static_cast<int>(view->getFrameSize().height);
    }
    std::string folder = engine::EngineFileUtils::getInstance()->getArtFolder();
    if (folder.size() > kMaxArtFolderName) folder.resize(kMaxArtFolderName);
    return foundation::format("%s/resource/roomassets/room/%d/w/%d/h/%d/s/%s", webframe::baseUrl(true).c_str(), roomId,
                              width, height, folder.c_str());
}

std::string RoomAssetsManager::getRoomBkgMusicURL(int roomId) {
    return foundation::format("%s/resource/bkgmusic/room/%d", webframe::baseUrl(true).c_str(), roomId);
}

bool RoomAssetsManager::roomAssetsDownloadable(int roomId) { return artDownloadable(roomId); }

bool RoomAssetsManager::roomMusicDownloadable(int roomId) { return musicDownloadable(roomId); }

bool RoomAssetsManager::roomAssetsAvailable(int roomId) {
    RoomData* room = RoomsData::getRoomData(roomId);
    if (!room || plainRoomName(roomId).empty()) return false;
    if (!room->getArtAssetDownloadable()) return true;
    // Without this check the getters below would answer relative paths, and files found there
    // would be mistaken for downloaded ones.
    if (writable().empty()) return false;
    // A single missing file makes the whole pack unavailable, so a partly unpacked room can be
    // downloaded again.
    for (const std::string& path : {getRoomPlistPath(roomId), getRoomBackgroundPlistPath(roomId),
                                    getRoomSpriteSheetPath(roomId), getRoomBackgroundSpriteSheetPath(roomId),
                                    getRoomLobbyPlistPath(roomId), getRoomLobbySpriteSheetPath(roomId)}) {
        if (!FileUtils::FileExists(path)) return false;
    }
    return true;
}

bool RoomAssetsManager::roomMusicAvailable(int roomId) {
    std::string path = getRoomBkgMusicPath(roomId);
    if (path.empty()) return false;
    // The path may be a relative one among the shipped sounds, so the engine's file lookup is
    // asked here instead of the FileUtils used for downloaded art.
    return engine::EngineFileUtils::getInstance()->isFileExists(path + ".ogg");
}

// Nothing here rejects a second request while the first is pending; onComplete allows for several
// jobs of one room. The delegate is kept as a plain pointer, so it has to call removeDelegate
// before it goes away.
bool RoomAssetsManager::downloadRoomAssetsAsync(int roomId, RoomAssetsManagerDelegateProtocol* delegate) {
    if (!RoomsData::getRoomData(roomId) || !artDownloadable(roomId)) return false;
    if (plainRoomName(roomId).empty() || writable().empty()) return false;
    if (roomAssetsAvailable(roomId)) return false;
    engine::RefPtr<DownloadableContent> job = engine::RefPtr<DownloadableContent>::adopt(
        new DownloadableContent(getRoomAssetURL(roomId), getRoomAssetFilePath(roomId), this));
    job->setRoomId(roomId);
    job->setRoomDelegate(delegate);
    job->setUnzip(true);
    // Listed before the hand-over, so that the completion call finds the job. A refusal takes the
    // entry off again, which relies on it still being the last one.
    artJobs_.push_back(job);
    if (DownloadManager::getInstance()->downloadAsync(job)) return true;
    artJobs_.pop_back();
    return false;
}

// Only the music flag counts here: a room whose music comes solely with its art pack is refused.
// The job is listed just so that removeMusicDelegate can reach it.
bool RoomAssetsManager::downloadRoomMusicAsync(int roomId, DownloadManagerDelegateProtocol* delegate) {
    if (!RoomsData::getRoomData(roomId) || !musicDownloadable(roomId)) return false;
    if (plainRoomName(roomId).empty() || writable().empty()) return false;
    if (roomMusicAvailable(roomId)) return false;
    forgetFinishedMusicJobs();
    engine::RefPtr<DownloadableContent> job = engine::RefPtr<DownloadableContent>::adopt(
        new DownloadableContent(getRoomBkgMusicURL(roomId), getRoomBkgMusicDownloadPath(roomId), delegate));
    job->setRoomId(roomId);
    if (!DownloadManager::getInstance()->downloadAsync(job)) return false;
    musicJobs_.push_back(job);
    return true;
}

// The jobs themselves carry on: the pack still arrives, its music is moved and its zip deleted,
// only without a listener.
void RoomAssetsManager::removeDelegate(RoomAssetsManagerDelegateProtocol* delegate) {
    for (auto& job : artJobs_) {
        if (job->getRoomDelegate() == delegate) job->setRoomDelegate(nullptr);
    }
}

void RoomAssetsManager::removeMusicDelegate(DownloadManagerDelegateProtocol* delegate) {
    forgetFinishedMusicJobs();
    for (auto& job : musicJobs_) {
        if (job->getDelegate() == delegate) job->setDelegate(nullptr);
    }
}

// Music jobs report straight to the caller's delegate, so this manager never hears of their end
// and asks the download manager instead. It runs before a new job is listed and before delegates
// are detached.
void RoomAssetsManager::forgetFinishedMusicJobs() {
    DownloadManager* downloads = DownloadManager::getInstance();
    musicJobs_.erase(std::remove_if(musicJobs_.begin(), musicJobs_.end(),
                                    [downloads](const engine::RefPtr<DownloadableContent>& job) {
                                        return !downloads->isPending(job);
                                    }),
                     musicJobs_.end());
}

void RoomAssetsManager::onComplete(DownloadableContent* content, DownloadManager::ErrorCode errorCode) {
    if (!content) return;
    // Erasing the job from artJobs_ may drop its last reference, and the delegate's code runs
    // before that; the guard keeps content valid to the end.
    engine::KeepAlive guard(content);
    int roomId = content->getRoomId();
    if (inRoomRange(roomId)) {
        // Moved before the delegate is told, so that roomMusicAvailable already counts the pack's
        // music inside the callback. The error code is not consulted.
        moveUnzippedMusicFile(roomId);
        if (RoomAssetsManagerDelegateProtocol* delegate = content->getRoomDelegate())
            delegate->onComplete(roomId, errorCode);
    }
    // Searched only after the callback, which may itself start a download and so reallocate
    // artJobs_. A job added there for the same room also keeps the zip from being deleted below.
    auto it = std::find_if(artJobs_.begin(), artJobs_.end(),
                           [content](const engine::RefPtr<DownloadableContent>& job) { return job == content; });
    if (it != artJobs_.end()) artJobs_.erase(it);
    // Another download of the same room may still be writing this zip; the last one deletes it.
    bool roomStillPending =
        std::any_of(artJobs_.begin(), artJobs_.end(),
                    [roomId](const engine::RefPtr<DownloadableContent>& job) { return job->getRoomId() == roomId; });
    if (!roomStillPending) ::unlink(getRoomAssetFilePath(roomId).c_str());
}

void RoomAssetsManager::onProgress(DownloadableContent* content, int percent) {
    if (!content) return;
    RoomAssetsManagerDelegateProtocol* delegate = content->getRoomDelegate();
    if (delegate && inRoomRange(content->getRoomId())) delegate->onProgress(content->getRoomId(), percent);
}

void RoomAssetsManager::moveUnzippedMusicFile(int roomId) {
    std::string name = plainRoomName(roomId);
    if (name.empty() || writable().empty()) return;
    std::string unpacked = writable() + kArtFolder + name + ".ogg";
    std::string target = getRoomBkgMusicDownloadPath(roomId);
    // For "Paris", Paris.ogg goes from the art folder to "Audio/Background/". Music already there
    // wins, and the unpacked copy then stays where it is.
    if (FileUtils::FileExists(unpacked) && !FileUtils::FileExists(target)) FileUtils::RenameFile(unpacked, target);
}
