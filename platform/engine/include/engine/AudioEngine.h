#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Singleton.h"

namespace engine {

// One call on the audio engine, as recorded.
struct AudioCall {
    std::string operation;  // the member's name: "playEffect", "stopBackgroundMusic", ...
    std::string file;       // the file named by the call, "" for none
    bool fileExists = false;
    bool loop = false;
    unsigned id = 0;     // the effect id returned or named by the call, 0 for none
    float volume = 0;    // the volume set, for the volume setters
    uint64_t frame = 0;  // Director::getTotalFrames() at the call
};

// Sound effects and background music. Headless: nothing is played; every call is recorded so
// tests and the host can see what the game asked for. Main thread only.
class AudioEngine {
public:
    static AudioEngine* getInstance();

    // A new id (1, 2, 3, ...) for every call, whether or not the file exists.
    unsigned playEffect(const char* file, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    // The file becomes the current music, playing.
    void playBackgroundMusic(const char* file, bool loop = true);
    // Not playing, and no current music any more.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    // Plays again only when there is a current music.
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return musicPlaying_; }
    const std::string& getCurrentBackgroundMusic() const { return music_; }
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // The calls recorded since the last takeLog(), oldest first; the log starts again empty.
    std::vector<AudioCall> takeLog();

private:
    friend class Singleton<AudioEngine>;
    AudioEngine() = default;
    AudioCall& record(const char* operation, const char* file = nullptr);

    std::vector<AudioCall> log_;
    unsigned lastEffectId_ = 0;
    float effectsVolume_ = 1;
    float musicVolume_ = 1;
    std::string music_;
    bool musicPlaying_ = false;
};

}  // namespace engine
