#pragma once

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Operations.h"
#include "realtime/Bytes.h"

namespace realtime {

// Deepest nesting of tables, dictionaries and arrays of tables a decoder accepts.
constexpr int kMaxValueDepth = 32;

// A typed value: its type letter, then its payload (see PROTOCOL.md). False when the value
// cannot be carried (an array or table over 65535 entries, nesting over kMaxValueDepth, a
// dictionary whose entries do not match its kinds); the writer's output is then unspecified.
bool encodeValue(ByteWriter& out, const ExitGames::Common::Object& value);
// False on truncated or malformed input, unknown type letters or nesting over kMaxValueDepth.
// Never allocates more than a small multiple of the input's size.
bool decodeValue(ByteReader& in, ExitGames::Common::Object& value);

// A parameter table: u16 count, then (u8 key, typed value) pairs.
bool encodeParameters(ByteWriter& out, const ExitGames::Photon::ParameterTable& table);
bool decodeParameters(ByteReader& in, ExitGames::Photon::ParameterTable& table);

}  // namespace realtime
