#pragma once

#include "engine/Node.h"

// One friend's request for diamonds in the gift inbox.
// Made by its layout loader from its layout document "Social/ReceiveDiamondRequestRowContent.ccbi".
class ReceiveDiamondRequestRowContent : public engine::Node {
public:
    ReceiveDiamondRequestRowContent() = default;
};
