#pragma once

#include "Data/GameData.h"
#include "Lobby/EventInfo.h"

// The server-tunable game configuration over "GameConfigs.xml" (built-in version 20.3). The file
// is kept up to date like the other data files; of its records only the trophy event's is held so
// far, and none is read from the file yet (processData says so the first time it runs) until the
// configuration's own work completes the class.
class GameConfigs : public GameData {
public:
    static GameConfigs* getInstance();
    static void purgeForTests();

    const char* getDataFileName() override { return "GameConfigs.xml"; }
    float getDefaultDataFileVersion() override { return 20.3f; }
    void processData() override;

    EventInfo eventInfo;

private:
    friend class GameData;
    GameConfigs() = default;
};
