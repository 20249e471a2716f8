#pragma once

#include <string>

#include "engine/Object.h"

// The game's central coordinator, reached by every screen. So far it keeps the game-active and
// data-ready flags and wraps the audio engine; the realtime service loop, the loader library and
// the leave and resume steps join it later.
class GameManager : public engine::Object {
public:
    // Created on first use and kept for the whole process.
    static GameManager* getInstance();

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

private:
    bool musicAllowed();

    bool isGameActive_ = false;
    bool isDataReady_ = false;
};
