#pragma once

#include "engine/TableView.h"

// One row of the trophy event's ranking table: place, name and score (a table-view cell).
// Made by its layout loader from its layout document "BingoGame/EventRankRow.ccbi".
class EventRankRow : public engine::TableViewCell {
public:
    EventRankRow() = default;
};
