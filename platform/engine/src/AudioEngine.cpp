/*
 * Turns audio requests into AudioCall entries in log_, stamped with the director's frame count,
 * and keeps the music name, playing flag and volumes beside them. The public methods call record
 * and then fill in the fields that belong to their operation.
 */
#include "engine/AudioEngine.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"

namespace engine {

namespace {
Singleton<AudioEngine> gAudioEngine("AudioEngine");
}  // namespace

AudioEngine* AudioEngine::getInstance() { return gAudioEngine.get(); }

// The returned reference points into log_, so it holds only until the next record or takeLog. A
// null file skips the lookup on disk, while an empty name is still looked up.
AudioCall& AudioEngine::record(const char* operation, const char* file) {
    AudioCall call;
    call.operation = operation;
    if (file) {
        call.file = file;
        call.fileExists = EngineFileUtils::getInstance()->isFileExists(EngineFileUtils::getInstance()->fullPath(file));
    }
    call.frame = Director::getInstance()->getTotalFrames();
    log_.push_back(std::move(call));
    return log_.back();
}

unsigned AudioEngine::playEffect(const char* file, bool loop) {
    // A null name becomes an empty one here, so the entry still goes through the file check.
    AudioCall& call = record("playEffect", file ? file : "");
    call.loop = loop;
    call.id = ++lastEffectId_;
    if (call.id == 0) call.id = ++lastEffectId_;  // ids are never 0, even after wrapping
    return call.id;
}

void AudioEngine::stopEffect(unsigned id) { record("stopEffect").id = id; }

void AudioEngine::stopAllEffects() { record("stopAllEffects"); }

void AudioEngine::pauseAllEffects() { record("pauseAllEffects"); }

void AudioEngine::resumeAllEffects() { record("resumeAllEffects"); }

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    record("setEffectsVolume").volume = volume;
}

void AudioEngine::playBackgroundMusic(const char* file, bool loop) {
    record("playBackgroundMusic", file ? file : "").loop = loop;
    music_ = file ? file : "";
    musicPlaying_ = true;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    (void)releaseData;  // nothing is loaded, so there is nothing to release
    // Must come before the clear, because the entry takes its name from music_.
    record("stopBackgroundMusic", music_.c_str());
    // A stopped music is gone: resuming afterwards plays nothing.
    music_.clear();
    musicPlaying_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic", music_.c_str());
    musicPlaying_ = false;
}

void AudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic", music_.c_str());
    if (!music_.empty()) musicPlaying_ = true;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    record("setBackgroundMusicVolume").volume = volume;
}

// Hands over the entries so far and leaves the log empty.
std::vector<AudioCall> AudioEngine::takeLog() {
    std::vector<AudioCall> taken;
    taken.swap(log_);
    return taken;
}

}  // namespace engine
