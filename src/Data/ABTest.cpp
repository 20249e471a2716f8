/*
 * Turns the login reply's test assignments into stored records and answers queries about them.
 * parseABTestSettings is the one writer: each accepted element goes to analytics, then to the ad
 * segment, then to the end of tests_, and the queries scan that list from the front. The flag
 * queries share one scan, firstWith, which is told what to test by a pointer to member.
 */
#include "Data/ABTest.h"

#include "Platform/android/EventLogging.h"
#include "Shop/AdManager.h"
#include "engine/Singleton.h"

namespace {

engine::Singleton<ABTest> gABTest("ABTest");

// A missing key, an element that is no object, or a number in quotes such as "5" gives 0, which
// the parser treats as absent.
int32_t intOf(json_t* object, const char* key) {
    json_t* value = json_object_get(object, key);
    return json_is_integer(value) ? static_cast<int32_t>(json_integer_value(value)) : 0;
}

}  // namespace

ABTest* ABTest::getInstance() { return gABTest.get(); }

void ABTest::parseABTestSettings(json_t* reply) {
    json_t* tests = json_is_object(reply) ? json_object_get(reply, "abtests") : nullptr;
    if (!json_is_array(tests)) return;
    size_t i;
    json_t* element;
    json_array_foreach(tests, i, element) {
        int32_t dimension = intOf(element, "cd_idx");
        TestInfo info;
        info.testID = intOf(element, "id");
        info.groupID = intOf(element, "group");
        json_t* value = json_object_get(element, "cd_value");
        info.gameConfig = json_is_true(json_object_get(element, "gameconfig"));
        info.roomConfig = json_is_true(json_object_get(element, "roomconfig"));
        info.testRoom = json_is_true(json_object_get(element, "testroom"));
        // Checked before the calls below, so a rejected element reaches neither analytics, ads nor
        // the list: id 1, group 2 with cd_idx 0 is dropped whole.
        if (info.testID == 0 || info.groupID == 0 || dimension == 0 || !json_is_string(value)) continue;
        EventLogging::setGoogleCustomDimension(dimension, json_string_value(value));
        AdManager::getInstance()->setSegment_ABTestGroup(json_string_value(value));
        tests_.push_back(info);
    }
}

int32_t ABTest::getGroupID(int32_t testID) const {
    for (const TestInfo& info : tests_)
        if (info.testID == testID) return info.groupID;
    return 0;
}

bool ABTest::isTestActive(int32_t testID) const {
    for (const TestInfo& info : tests_)
        if (info.testID == testID) return true;
    return false;
}

// out is written only on a match, so the caller's own values survive a false return.
bool ABTest::firstWith(bool TestInfo::*flag, TestInfo& out) const {
    for (const TestInfo& info : tests_) {
        if (info.*flag) {
            out = info;
            return true;
        }
    }
    return false;
}

bool ABTest::getTest_ForGameConfigUpdate(TestInfo& out) const { return firstWith(&TestInfo::gameConfig, out); }
bool ABTest::getTest_ForRoomConfigUpdate(TestInfo& out) const { return firstWith(&TestInfo::roomConfig, out); }
bool ABTest::getTest_ForTestRoomSettings(TestInfo& out) const { return firstWith(&TestInfo::testRoom, out); }
