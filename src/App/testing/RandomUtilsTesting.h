#pragma once

#include <functional>

// Draws come from `source` instead of rand() (each call must answer 0 to 2^31 - 1); nullptr goes
// back to rand().
void setRandSourceForTests(std::function<int()> source);
