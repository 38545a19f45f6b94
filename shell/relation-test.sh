#!/bin/sh
# Starts the installed program in the user's data folder,
# ${XDG_DATA_HOME:-$HOME/.local/share}/relation-test/data, where its data files
# (PARENT.db, CHILD1.db, ...) live, whatever folder it was started from (a
# desktop menu chooses none). The program finds its icons and help file where
# they are installed; the data folder holds only data.
#
# Installed as bin/relation-test; the program itself is
# libexec/relation-test/relation-test, found relative to this script.
set -eu
here="$(dirname "$(readlink -f "$0")")"
program="$here/../libexec/relation-test/relation-test"

case "${XDG_DATA_HOME:-}" in
    /*) data_home="$XDG_DATA_HOME" ;;
    *) data_home="${HOME:?relation-test: HOME is not set}/.local/share" ;;
esac
data="$data_home/relation-test/data"
if ! mkdir -p "$data"; then
    echo "relation-test: cannot make the data folder $data" >&2
    exit 1
fi
cd "$data"
exec "$program"
