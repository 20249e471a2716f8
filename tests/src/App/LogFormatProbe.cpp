// Must not compile: FileLog::log takes literal formats only. The build of this file is expected
// to fail with a format diagnostic (see CMakeLists.txt).
#include <string>

#include "App/FileLog.h"

void logOutsideText(const std::string& fromServer) {
    FileLog::log(fromServer.c_str());
    FileLog::log(fromServer.c_str(), 1);
}
