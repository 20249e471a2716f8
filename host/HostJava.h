#pragma once

#include <string>
#include <vector>

namespace host {

// The app's Java side in an embedded VM when the host was built with a JDK, else nothing: the
// bridges then keep their unreachable defaults and the host calls the renderer's natives itself.
class HostJava {
public:
    // Starts the VM on the given folders, binds the library's natives by name and hands the VM to
    // the library (JNI_OnLoad). False, with the reason, when there is no VM to start.
    bool start(const std::string& filesDir, const std::string& cacheDir, std::string& error);
    bool running() const { return running_; }

    // The Java side's surface and life-cycle calls (BingoRenderer), or the natives directly
    // without a VM.
    void surfaceCreated(int width, int height);
    void pause();
    void resume();
    void stop();
    void start();

    // Runs the answers the Java side posted to the main thread (MainThread.drain()).
    void drain();
    // The Java calls since the last look ("Class.method(args)"), a callback id or check value the
    // library handed over written as its label ("callback#2", the second one of the run).
    std::vector<std::string> takeCalls();

private:
    void callRenderer(const char* method, const char* signature, int width = 0, int height = 0);
    bool running_ = false;
};

}  // namespace host
