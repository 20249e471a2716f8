#pragma once

// The SDK's common layer: strings, typed values, tables, dictionaries, vectors, the printable
// base, the logger and the clock.
#include "ExitGames/Common/Base.h"
#include "ExitGames/Common/Dictionary.h"
#include "ExitGames/Common/Hashtable.h"
#include "ExitGames/Common/JString.h"
#include "ExitGames/Common/JVector.h"
#include "ExitGames/Common/Logger.h"
#include "ExitGames/Common/Object.h"
#include "ExitGames/Common/TypedValue.h"
