#!/bin/sh
# Starts the workbench on the sample program of examples/. When the configuration names no
# browser or editor, Linux ones are preset: less, and $VISUAL, $EDITOR or vi, told the line.
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$ROOT/$BUILD/bin"
if [ ! -x "$BIN/MIRNWB" ]; then
  echo "MIRNWB is not built yet; it will start: $BIN/MIRNWB $ROOT/examples/door.lsp"
  exit 0
fi
CFG="$BIN/MIRN.CFG"
# Option lines are "/U" + slot digit + command; slot 0 is the browser, slot 1 the editor.
if ! grep -q '^/U0' "$CFG" 2>/dev/null; then
  printf '/U0less ]\r\n' >> "$CFG"
fi
if ! grep -q '^/U1' "$CFG" 2>/dev/null; then
  printf '/U1%s\r\n' "$("$ROOT/scripts/editor-preset.sh" "${VISUAL:-${EDITOR:-vi}}")" >> "$CFG"
fi
exec "$BIN/MIRNWB" "$ROOT/examples/door.lsp"
