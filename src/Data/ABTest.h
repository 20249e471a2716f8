#pragma once

#include <jansson.h>

#include <cstdint>
#include <vector>

// The A/B tests the backend assigns the player with the login reply. Every login reply adds its
// tests after the earlier ones and every query takes the first match, so the first assignment of
// a run governs its queries; the analytics dimension and the ad segment follow the last reply.
// Main thread only.
class ABTest {
public:
    enum _TestID : int32_t { NewBoostProbability = 1 };

    struct TestInfo {
        int32_t testID = 0;
        int32_t groupID = 0;
        bool gameConfig = false;
        bool roomConfig = false;
        bool testRoom = false;
    };

    static ABTest* getInstance();

    // Reads the reply's "abtests" array: an element needs a non-zero "id", "group" and "cd_idx"
    // and a string "cd_value"; the flags count only when JSON true.
    void parseABTestSettings(json_t* reply);

    // The group of the first entry of the test; 0 when none.
    int32_t getGroupID(int32_t testID) const;
    bool isTestActive(int32_t testID) const;
    bool isTestNewBoostProbability() const { return isTestActive(NewBoostProbability); }

    // The first entry with the flag into out; false when none has it.
    bool getTest_ForGameConfigUpdate(TestInfo& out) const;
    bool getTest_ForRoomConfigUpdate(TestInfo& out) const;
    bool getTest_ForTestRoomSettings(TestInfo& out) const;

    const std::vector<TestInfo>& tests() const { return tests_; }

private:
    bool firstWith(bool TestInfo::*flag, TestInfo& out) const;

    std::vector<TestInfo> tests_;
};
