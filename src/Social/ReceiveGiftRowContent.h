#pragma once

#include "engine/Node.h"

// One received gift in the gift inbox, with its claim button.
// Made by its layout loader from its layout document "Social/ReceiveGiftRowContent.ccbi".
class ReceiveGiftRowContent : public engine::Node {
public:
    ReceiveGiftRowContent() = default;
};
