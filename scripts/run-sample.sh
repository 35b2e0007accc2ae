#!/bin/sh
# Starts the workbench on the sample program of examples/.
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$ROOT/$BUILD/bin"
if [ ! -x "$BIN/MIRNWB" ]; then
  echo "MIRNWB is not built yet; it will start: $BIN/MIRNWB $ROOT/examples/door.lsp"
  exit 0
fi
exec "$BIN/MIRNWB" "$ROOT/examples/door.lsp"
