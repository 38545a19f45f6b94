#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR
# Installs the build into a temporary prefix and checks what a desktop needs
# of it; exits 1 on the first fault, 77 when everything it could check held
# but a validator is not installed.
set -uo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
program_pid=""
cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Installed, and packaged below, under a umask that would keep every folder
# to its owner: the folders come out readable by everyone all the same.
umask 077
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >install.log 2>&1 || fail "cmake --install: $(cat install.log)"
private="$(find "$prefix" -mindepth 1 -type d ! -perm 0755)"
[ -z "$private" ] || fail "installed folders are not 0755: $(ls -ld $private)"

# The copyright and the changelog, unless the packaging tool installs them
# itself (RT_PACKAGE_DOCS off, as debian/rules builds); the CPack package is
# then not made here, as that tool makes the package.
package_docs=1
grep -qE '^RT_PACKAGE_DOCS:BOOL=OFF$' "$build/CMakeCache.txt" && package_docs=0
# A sanitizer build leaves out the fortified calls (they hide accesses from
# the sanitizer), so its package is not judged on hardening.
hardening='hardening-|'
grep -qE '^RT_(SANITIZE|FUZZ):BOOL=ON$' "$build/CMakeCache.txt" && hardening=''
docs=()
[ "$package_docs" -eq 1 ] && docs=(share/doc/relation-test/copyright share/doc/relation-test/changelog.Debian.gz)

id=org.relationtest.relationtest
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
for file in bin/relation-test libexec/relation-test/relation-test \
    share/relation-test/Video/Oscar.ico share/relation-test/Video/bomb.ico \
    share/relation-test/Video/bomb2.ico share/relation-test/Video/star1.ico \
    share/relation-test/Video/star2.ico "share/icons/hicolor/32x32/apps/$id.png" \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    share/man/man1/relation-test.1.gz "${docs[@]}"; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
for file in bin/relation-test libexec/relation-test/relation-test; do
    [ -x "$prefix/$file" ] || fail "$file is not executable"
done

# The entry starts an installed command and shows an installed icon; the
# metadata names the entry.
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not a program in bin/"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
[ -n "$(find "$prefix/share/icons" -name "$icon.png")" ] || fail "Icon=$icon is not installed"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"

missing_validator=0
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
else
    echo "desktop-file-validate is not installed: the desktop entry is not validated"
    missing_validator=1
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
else
    echo "appstreamcli is not installed: the metadata is not validated"
    missing_validator=1
fi

# Started from a desktop menu: from /, with nothing but a home folder and
# perhaps XDG_DATA_HOME. The program must end up in the data folder, which
# holds only data: the program reads its icons where they are installed.
for case in "home" "xdg"; do
    home="$work/$case-home"
    mkdir -p "$home"
    mkdir -m 700 -p "$home/runtime"  # its own instance lock, not the user's
    environment=(HOME="$home" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin)
    data="$home/.local/share/relation-test/data"
    if [ "$case" = xdg ]; then
        environment+=(XDG_DATA_HOME="$work/xdg")
        data="$work/xdg/relation-test/data"
    fi
    (cd / && exec env -i "${environment[@]}" "$prefix/bin/relation-test") >"$case.log" 2>&1 &
    program_pid=$!
    for _ in $(seq 100); do
        [ "$(readlink "/proc/$program_pid/exe")" = "$prefix/libexec/relation-test/relation-test" ] && break
        kill -0 "$program_pid" 2>/dev/null || fail "$case: the program ended at once: $(cat "$case.log")"
        sleep 0.1
    done
    [ "$(readlink "/proc/$program_pid/exe")" = "$prefix/libexec/relation-test/relation-test" ] ||
        fail "$case: the launcher did not start the installed program"
    [ "$(readlink "/proc/$program_pid/cwd")" = "$data" ] ||
        fail "$case: the program works in $(readlink "/proc/$program_pid/cwd"), not $data"
    [ "$(ls -A "$data/..")" = data ] || fail "$case: $data/.. holds $(ls -A "$data/..")"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null
    program_pid=""
done

# Every optimised compile of the build (the program a package is made of)
# has the fortified libc calls: _FORTIFY_SOURCE defined at level 2 or more by
# the last word about it, given by the build's flags or added by RT_HARDEN.
# The sanitizer builds leave it out, as it hides accesses from them.
python3 - "$build/compile_commands.json" >unfortified.txt <<'CHECK' ||
import json, re, shlex, sys
unfortified = []
commands = json.load(open(sys.argv[1]))
for command in commands:
    words = shlex.split(command["command"])
    levels = [w for w in words if w.startswith("-O")]
    if not levels or levels[-1] == "-O0" or any(w.startswith("-fsanitize=") for w in words):
        continue
    choices = [w for w in words if re.match(r"-[DU]_FORTIFY_SOURCE", w)]
    level = re.match(r"-D_FORTIFY_SOURCE=(\d+)$", choices[-1]) if choices else None
    if level is None or int(level.group(1)) < 2:
        unfortified.append(command["file"])
print(" ".join(unfortified))
sys.exit(1 if unfortified or not commands else 0)
CHECK
    fail "optimised compiles without _FORTIFY_SOURCE=2 or more (give it in the flags, or build with RT_HARDEN=ON): $(cat unfortified.txt)"

# The Debian package holds the same files under /usr.
if [ "$package_docs" -eq 1 ] && [ -f "$build/CPackConfig.cmake" ] && command -v dpkg-deb >/dev/null; then
    (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
        fail "cpack: $(cat "$work/cpack.log")"
    package="$(ls "$work"/package/*.deb)"
    private="$(dpkg-deb -c "$package" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {print $1, $6}')"
    [ -z "$private" ] || fail "the package's folders are not 0755: $private"
    (cd "$prefix" && find . -type f | sed 's|^\./|./usr/|' | sort) >installed.txt
    dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort >packaged.txt
    diff installed.txt packaged.txt || fail "the package does not hold the installed files"
    depends="$(dpkg-deb -f "$package" Depends)"
    for library in libc6 libstdc++6 libqt6widgets6 libsqlite3-0; do
        [[ "$depends" == *"$library "* ]] || fail "the package does not depend on $library: $depends"
    done
    [ -n "$(dpkg-deb -f "$package" Description | sed 1d)" ] || fail "the package has no extended description"
    if command -v lintian >/dev/null; then
        # Silent at its default level but for the note that the first
        # release closes no request for a package (there is none to close),
        # and no hardening or unneeded-section notes among the informational
        # ones.
        lintian -I "$package" >lintian.txt 2>lintian.log || fail "lintian: $(cat lintian.log)"
        if grep -v '^W: [^ ]* initial-upload-closes-no-bugs ' lintian.txt |
            grep -E "^[EW]: |^I: [^ ]+ (${hardening}binary-has-unneeded-section)"; then
            fail "lintian finds the faults above in the package"
        fi
    else
        echo "lintian is not installed: the package is not checked"
        missing_validator=1
    fi
fi
exit $((missing_validator ? 77 : 0))
