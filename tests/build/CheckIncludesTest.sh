#!/usr/bin/env bash
# scripts/check-includes passes a clean tree and fails one with a planted include of each
# forbidden kind, naming the file and line.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

mkdir -p "$work/src/App"
printf '#include "engine/Log.h"\n#include "foundation/Clock.h"\n#include "ExitGames/Common.h"\n' \
  >"$work/src/App/Clean.cpp"
if ! "$script" "$work" >"$work/out" 2>&1; then
  echo "a clean tree was refused:"; cat "$work/out"; fail=1
fi

for planted in '#include "engine/standin/Log.h"' '#include <engine/testing/EngineTesting.h>' \
               '  #  include "realtime/Framing.h"' '#include "servers/backend/Backend.h"' \
               '#include "testsupport/TempDir.h"'; do
  printf '%s\n' '#include "engine/Log.h"' "$planted" >"$work/src/App/Planted.cpp"
  if "$script" "$work" >"$work/out" 2>&1; then
    echo "planted include passed: $planted"; fail=1
  elif ! grep -q 'src/App/Planted.cpp:2:' "$work/out"; then
    echo "planted include not named by file and line: $planted"; cat "$work/out"; fail=1
  fi
done

# The subsystem order: a header including a later subsystem is refused (named by file and line);
# the same include in a .cpp, an earlier or the same subsystem, and a recorded arrow pass; a
# platform including the system is refused.
order_case() {
  local expected=$1 file=$2 line=$3
  rm -rf "$work/order"
  mkdir -p "$work/order/$(dirname "$file")"
  printf '%s\n' '#pragma once' "$line" >"$work/order/$file"
  "$script" "$work/order" >"$work/out" 2>&1
  local rc=$?
  if [ "$expected" = refused ] && { [ "$rc" -eq 0 ] || ! grep -q "$file:2:" "$work/out"; }; then
    echo "not refused by file and line: $file: $line"; cat "$work/out"; fail=1
  elif [ "$expected" = passed ] && [ "$rc" -ne 0 ]; then
    echo "refused: $file: $line"; cat "$work/out"; fail=1
  fi
}
order_case refused src/Data/Table.h '#include "Lobby/EventInfo.h"'
order_case refused src/Data/Table.h '#include "BingoGame/CollectionReward.h"'
order_case refused src/App/Thing.h '#include "Data/RoomsData.h"'
order_case passed src/Data/Table.cpp '#include "Lobby/EventInfo.h"'
order_case passed src/Data/Table.h '#include "App/AppLog.h"'
order_case passed src/Lobby/Scene.h '#include "Data/RoomsData.h"'
order_case passed src/Data/GameConfigs.h '#include "Lobby/EventInfo.h"'
order_case refused platform/engine/src/Thing.cpp '#include "App/GameManager.h"'
exit $fail
