#!/bin/sh
# Prints the workbench's editor command line for an editor command ("vim", "emacs -nw",
# "code"): "]" stands for the file and "^" for the line, so that F8 in the checker opens the
# editor at the line on screen. Editors that take "+LINE" get "+^"; VS Code gets "-g ]:^";
# any other editor gets the file alone.
cmd=${1:-vi}
set -f
set -- $cmd
name=$(basename "$1")
case $name in
  vi|vim|nvim|nano|emacs|emacsclient|micro|kak|joe|mcedit) printf '%s +^ ]\n' "$cmd" ;;
  code|code-insiders|codium) printf '%s -g ]:^\n' "$cmd" ;;
  *) printf '%s ]\n' "$cmd" ;;
esac
