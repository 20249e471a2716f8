#pragma once

#include <string>
#include <vector>

#include "App/DownloadManager.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// Hears a room art download on the main thread (the lobby's room card).
class RoomAssetsManagerDelegateProtocol {
public:
    virtual ~RoomAssetsManagerDelegateProtocol() = default;
    virtual void onComplete(int roomId, DownloadManager::ErrorCode errorCode) = 0;
    virtual void onProgress(int roomId, int percent) = 0;
};

// Where every room's art and music are and how a room's downloadable art and music arrive.
//
// A room's art either ships with the app (relative paths into the app's assets) or is fetched from
// the web backend as a zip pack and unpacked into W + "Images/BingoGame/" (W the writable folder);
// its music ships with the app or lands as W + "Audio/Background/" + N + ".ogg", from the music
// download or from the art pack (moved there when the pack arrives). N is the room's name, which
// comes from a table the server can replace: it is used in a path only when it is a plain name
// ([A-Za-z0-9_-]+). For any other name every path getter answers "", the room's art and music
// count as unavailable, and nothing is downloaded for it. Without a writable folder nothing is
// downloaded either.
//
// The art pack's job reports to this manager, which moves the pack's music, tells the room
// delegate and deletes the zip, whatever the outcome. A music job reports to the caller's delegate
// directly. Main thread only.
class RoomAssetsManager : public engine::Object, public DownloadManagerDelegateProtocol {
public:
    // Created on first use; creating it makes the writable folder's "Images/",
    // "Images/BingoGame/", "Audio/" and "Audio/Background/" when they are missing.
    static RoomAssetsManager* getInstance();

    // The room's files: downloadable art at W + "Images/BingoGame/...", shipped art under
    // "Images/BingoGame/" (the lobby's two under "Images/Lobby/").
    static std::string getRoomPlistPath(int roomId);
    static std::string getRoomSpriteSheetPath(int roomId);
    static std::string getRoomBackgroundPlistPath(int roomId);
    static std::string getRoomBackgroundSpriteSheetPath(int roomId);
    static std::string getRoomLobbyPlistPath(int roomId);
    static std::string getRoomLobbySpriteSheetPath(int roomId);
    static std::string getRoomCollectionBackgroundPlistPath(int roomId);
    // Without extension. In the writable folder when the room's art or its music is downloadable
    // (where either download puts it), else among the shipped sounds.
    static std::string getRoomBkgMusicPath(int roomId);
    // W + "Audio/Background/" + N + ".ogg".
    static std::string getRoomBkgMusicDownloadPath(int roomId);
    // W + "Images/BingoGame/Room<id>.zip".
    static std::string getRoomAssetFilePath(int roomId);
    // By lobby position.
    static std::string getRoomPlistPathByRoomNum(int roomNum);
    static std::string getRoomBackgroundPlistPathByRoomNum(int roomNum);

    // "<https base>/resource/roomassets/room/<id>/w/<frame width>/h/<frame height>/s/<art folder>".
    static std::string getRoomAssetURL(int roomId);
    // "<https base>/resource/bkgmusic/room/<id>".
    static std::string getRoomBkgMusicURL(int roomId);

    // The room's flags; false for an absent room.
    bool roomAssetsDownloadable(int roomId);
    bool roomMusicDownloadable(int roomId);
    // False for an absent room or one whose name is not plain; true when the art ships with the
    // app; otherwise whether all six files are in the writable folder.
    bool roomAssetsAvailable(int roomId);
    // Whether getRoomBkgMusicPath + ".ogg" exists.
    bool roomMusicAvailable(int roomId);

    // Starts the room's art pack download: false for an absent room, art that is not
    // downloadable or already available, or when the download manager refuses the job. The room
    // delegate hears progress and completion.
    bool downloadRoomAssetsAsync(int roomId, RoomAssetsManagerDelegateProtocol* delegate);
    // Starts the room's music download: false for an absent room, music that is not downloadable
    // or already available; otherwise what the download manager answered. The delegate hears the
    // download manager's calls directly.
    bool downloadRoomMusicAsync(int roomId, DownloadManagerDelegateProtocol* delegate);

    // Pending art jobs of that room delegate lose it (the room card calls this as it goes away).
    void removeDelegate(RoomAssetsManagerDelegateProtocol* delegate);
    // Pending music jobs of that delegate lose it.
    void removeMusicDelegate(DownloadManagerDelegateProtocol* delegate);

    // The art jobs' calls from the download manager.
    void onComplete(DownloadableContent* content, DownloadManager::ErrorCode errorCode) override;
    void onProgress(DownloadableContent* content, int percent) override;

    // Moves W + "Images/BingoGame/" + N + ".ogg" to the music download path unless a file is
    // there already.
    void moveUnzippedMusicFile(int roomId);

    size_t pendingArtJobs() const { return artJobs_.size(); }

private:
    RoomAssetsManager() = default;
    ~RoomAssetsManager() override;
    void makeFolders();
    void forgetFinishedMusicJobs();

    std::vector<engine::RefPtr<DownloadableContent>> artJobs_;
    std::vector<engine::RefPtr<DownloadableContent>> musicJobs_;  // until the manager is done
};
