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

# The subsystem order, over headers and .cpp files: an include of a later subsystem is refused
# (named by file and line) unless it takes one of the allowed forms (a header: a listener or
# delegate interface only) or is a recorded arrow; an earlier or the same subsystem passes. App's
# utilities (the tree's src/CMakeLists.txt lists AppLog and TimeUtils) include nothing of src/
# but each other. A platform including the system is refused.
order_case() {
  local expected=$1 file=$2 line=$3
  rm -rf "$work/order"
  mkdir -p "$work/order/src" "$work/order/$(dirname "$file")"
  printf '%s\n' 'set(BINGO_APP_UTILITIES' '  App/AppLog.cpp' '  App/TimeUtils.cpp' ')' >"$work/order/src/CMakeLists.txt"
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
order_case refused src/Data/Table.cpp '#include "Lobby/EventInfo.h"'
order_case refused src/Data/Table.cpp '#include "BingoGame/MagicBoost.h"'
order_case passed src/Data/Table.h '#include "App/AppLog.h"'
order_case passed src/Lobby/Scene.h '#include "Data/RoomsData.h"'
order_case passed src/Lobby/Scene.cpp '#include "BingoGame/CollectionReward.h"'
# The forms: an interface in a header; a singleton, a scene, a pop-up and the loader table in a
# .cpp only, and a pop-up only from the shell and the screens.
order_case passed src/App/Manager.h '#include "UI/PopUpDelegate.h"'
order_case passed src/BingoGame/Screen.h '#include "Shop/RewardVideoAdDelegate.h"'
order_case refused src/App/Manager.h '#include "UI/PopUpLayer.h"'
order_case passed src/Data/Table.cpp '#include "Shop/AdManager.h"'
order_case refused src/Data/Table.h '#include "Shop/AdManager.h"'
order_case passed src/BingoGame/Screen.cpp '#include "Lobby/LobbyScene.h"'
order_case passed src/Lobby/Screen.cpp '#include "Shop/PurchasePopUp.h"'
order_case passed src/BingoGame/Screen.cpp '#include "Social/DiamondLowPopUp.h"'
order_case refused src/Lobby/Screen.h '#include "Shop/PurchasePopUp.h"'
order_case refused src/Data/Table.cpp '#include "Shop/PurchasePopUp.h"'
order_case passed src/App/GameNodeLoaders.cpp '#include "Social/InviteRewardsContent.h"'
order_case refused src/App/GameManager.cpp '#include "Social/InviteRewardsContent.h"'
# A recorded arrow passes in its own file only.
order_case passed src/UI/AnimationHelper.cpp '#include "BingoGame/BingoCard.h"'
order_case refused src/UI/Other.cpp '#include "BingoGame/BingoCard.h"'
# App's utilities against App's shell and the subsystems.
order_case refused src/App/TimeUtils.cpp '#include "App/GameManager.h"'
order_case refused src/App/TimeUtils.h '#include "App/LoginManager.h"'
order_case refused src/App/TimeUtils.cpp '#include "Data/User.h"'
order_case passed src/App/TimeUtils.cpp '#include "App/AppLog.h"'
order_case passed src/App/GameManager.cpp '#include "App/TimeUtils.h"'
order_case passed src/App/GameManager.cpp '#include "Data/User.h"'
order_case refused platform/engine/src/Thing.cpp '#include "App/GameManager.h"'

# The count: every folder arrow of the .cpp files, and those against the order.
rm -rf "$work/order"
mkdir -p "$work/order/src/Data"
printf '%s\n' '#include "App/AppLog.h"' '#include "Lobby/EventInfo.h"' '#include "Shop/AdManager.h"' \
  '#include "Shop/PurchaseManager.h"' '#include "Data/User.h"' >"$work/order/src/Data/Table.cpp"
printf '%s\n' '#include "Lobby/EventInfo.h"' >"$work/order/src/Data/Table.h"
expected='folder arrows of src/ over .cpp files: 3; against the order: 2 (3 includes)'
if ! "$script" --count "$work/order" >"$work/out" 2>&1 || ! grep -qxF "$expected" "$work/out" ||
   ! grep -qE '^  Data -> Shop +2  \(singleton 2\)$' "$work/out" ||
   ! grep -qE '^  Data -> Lobby +1  \(BROKEN 1\)$' "$work/out"; then
  echo "miscounted (expected: $expected):"; cat "$work/out"; fail=1
fi
exit $fail
