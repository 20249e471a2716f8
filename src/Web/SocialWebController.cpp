#include "Web/SocialWebController.h"

SocialWebController::Gift_RequestSent* SocialWebController::Gift_RequestSent::create(const std::string& fbID,
                                                                                     const std::string& name,
                                                                                     int64_t date) {
    auto* request = new Gift_RequestSent();
    request->fbID = fbID;
    request->name = name;
    request->date = date;
    request->autorelease();
    return request;
}

engine::Array* SocialWebController::getGiftRequestSentList(json_t* object) {
    json_t* list = json_is_object(object) ? json_object_get(object, "giftrequestsent") : nullptr;
    if (!json_is_array(list) || json_array_size(list) == 0) return nullptr;
    engine::Array* out = engine::Array::create();
    size_t i;
    json_t* element;
    json_array_foreach(list, i, element) {
        json_t* name = json_object_get(element, "name");
        json_t* fbID = json_object_get(element, "fb_id");
        json_t* date = json_object_get(element, "date");
        if (!json_is_string(name) || !json_is_string(fbID) || !json_is_integer(date) || json_integer_value(date) <= 0)
            continue;
        out->addObject(Gift_RequestSent::create(json_string_value(fbID), json_string_value(name),
                                                static_cast<int64_t>(json_integer_value(date))));
    }
    return out;
}
