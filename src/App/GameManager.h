#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace engine {
class NodeLoaderLibrary;
}

// The game's central coordinator, reached by every screen. So far it owns the node-loader library
// that every layout document is read with (the engine's stock loaders and the game's own, see
// App/GameNodeLoaders.h), keeps the game-active and data-ready flags and wraps the audio engine;
// the realtime service loop and the leave and resume steps join it later.
class GameManager : public engine::Object {
public:
    // Created on first use and kept until the life cycle's shutdown. The first call also makes the
    // engine's default loader library, keeps it and registers the game's loaders on it.
    static GameManager* getInstance();
    ~GameManager() override;

    // The library every layout-document load uses.
    engine::NodeLoaderLibrary* getNodeLoaderLibrary() const { return nodeLoaderLibrary_; }
    // Registers the game's loaders, in table order, on the library.
    void loadGameLoaderLibs();

    // True while the app is active; sounds and music play only then.
    virtual bool getIsGameActive() { return isGameActive_; }
    virtual void setIsGameActive(bool active) { isGameActive_ = active; }

    bool isDataReady() const { return isDataReady_; }
    // The player's data from the servers is in place: marks the purchase history as synchronised
    // when it was not, and posts "BingoNotification_DataReady".
    void setDataReady();

    // Sound names come without extension; ".ogg" is appended.
    // Plays the effect while the game is active and the player's effects are on; the sound's id,
    // or 0 when nothing was played.
    virtual unsigned playEffect(const std::string& name, bool loop);
    virtual void stopEffect(unsigned soundId);
    // Looping music, while the game is active, the player's music is on and no ad is showing.
    virtual void playBackgroundMusic(const std::string& name);
    // Stops the music, keeping its data.
    virtual void stopBackgroundMusic();
    virtual void pauseBackgroundMusic();
    // Resumes under the same conditions as playBackgroundMusic, when no music is playing.
    virtual void resumeBackgroundMusic();

protected:
    GameManager() = default;
    friend class engine::Singleton<GameManager>;

private:
    bool musicAllowed();

    engine::RefPtr<engine::NodeLoaderLibrary> nodeLoaderLibrary_;
    bool isGameActive_ = false;
    bool isDataReady_ = false;
};
