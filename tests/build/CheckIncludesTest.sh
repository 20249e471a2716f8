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
exit $fail
