#!/bin/sh
# Starts the installed program in the user's data folder,
# ${XDG_DATA_HOME:-$HOME/.local/share}/relation-test/data, where its data files
# (PARENT.db, CHILD1.db, ...) live, whatever folder it was started from (a
# desktop menu chooses none). The tree icons installed beside the program are
# copied to .../relation-test/Video, which the program reads as "..\Video\..."
# from its data folder; an icon that cannot be copied is shown with the
# program's built-in picture.
#
# Installed as bin/relation-test; the program itself is
# libexec/relation-test/relation-test and the icons are
# share/relation-test/Video/, both found relative to this script.
set -eu
here="$(dirname "$(readlink -f "$0")")"
program="$here/../libexec/relation-test/relation-test"
icons="$here/../share/relation-test/Video"

case "${XDG_DATA_HOME:-}" in
    /*) data_home="$XDG_DATA_HOME" ;;
    *) data_home="${HOME:?relation-test: HOME is not set}/.local/share" ;;
esac
home="$data_home/relation-test"
if ! mkdir -p "$home/data"; then
    echo "relation-test: cannot make the data folder $home/data" >&2
    exit 1
fi
if [ -d "$icons" ]; then
    if ! { mkdir -p "$home/Video" && cp -f "$icons"/*.ico "$home/Video/"; }; then
        echo "relation-test: cannot copy the tree icons to $home/Video; the trees show the built-in pictures" >&2
    fi
fi
cd "$home/data"
exec "$program"
