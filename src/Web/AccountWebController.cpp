#include "Web/AccountWebController.h"

AccountWebController::AccountInfo* AccountWebController::AccountInfo::create() {
    auto* info = new AccountInfo();
    info->autorelease();
    return info;
}

AccountWebController::AccountInfo* AccountWebController::AccountInfo::createFromResponse(json_t* response) {
    if (!json_is_object(response)) return nullptr;
    AccountInfo* info = create();
    json_t* value = json_object_get(response, "id");
    if (json_is_integer(value)) info->id = static_cast<uint64_t>(json_integer_value(value));
    value = json_object_get(response, "device");
    if (json_is_integer(value)) info->device = static_cast<int32_t>(json_integer_value(value));
    value = json_object_get(response, "datecreated");
    if (json_is_integer(value)) info->dateCreated = static_cast<int32_t>(json_integer_value(value));
    info->response = response;
    value = json_object_get(response, "pass");
    if (json_is_string(value)) info->pass = json_string_value(value);
    value = json_object_get(response, "displayname");
    if (json_is_string(value)) info->displayName = json_string_value(value);
    return info;
}
