#pragma once

#include "engine/Node.h"

// One received diamond gift in the gift inbox.
// Made by its layout loader from its layout document "Social/ReceiveDiamondRowContent.ccbi".
class ReceiveDiamondRowContent : public engine::Node {
public:
    ReceiveDiamondRowContent() = default;
};
