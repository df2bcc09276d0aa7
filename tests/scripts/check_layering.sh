#!/usr/bin/env bash
# The layering check on a copy of the tree: clean it passes; each include against the dependency
# direction, in a new file of one folder, makes it fail and names that file.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy() {
  rm -rf "$work/tree"; mkdir -p "$work/tree/docs"
  cp "$repo/docs/architecture.md" "$work/tree/docs/"
  for d in engine sdk game services simulator ui view app server; do cp -r "$repo/$d" "$work/tree/"; done
}
copy
"$repo/tests/check-layering" "$work/tree" >/dev/null || { echo "FAIL: the clean tree does not pass"; exit 1; }

# folder | include line
while IFS='|' read -r folder line; do
  copy
  file=$folder/LayeringProbe.h
  printf '%s\n' "$line" > "$work/tree/$file"
  if out=$("$repo/tests/check-layering" "$work/tree"); then
    echo "FAIL: '$line' in $file passed the check"; exit 1
  fi
  grep -q "^$file:" <<<"$out" || { echo "FAIL: '$line' in $file: the report does not name the file: $out"; exit 1; }
done <<'CASES'
engine/core|#include "game/match/GameManager.h"
engine/render|#include "engine/ui/Ui.h"
engine/core|#include <SDL.h>
sdk/analytics|#include "services/StatManager.h"
ui|#include "game/match/GameManager.h"
services|#include "game/match/GameManager.h"
game/match|#include "simulator/GameSimulator.h"
game/match|#include "view/GameView.h"
game/board|#include "app/App.h"
game/board|#include "engine/sdl/SdlWindow.h"
game/board|#include <sqlite3.h>
view|#include "simulator/GameSimulator.h"
simulator|#include <curl/curl.h>
server|#include "engine/core/Engine.h"
CASES
echo "layering check ok"
