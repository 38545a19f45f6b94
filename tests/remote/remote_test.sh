#!/usr/bin/env bash
# Usage: remote_test.sh SOURCE_DIR PROGRAM
# Runs PROGRAM through scripts/remote and checks that the VNC server listens
# on loopback addresses only, that its RFB handshake asks for VNC
# authentication and offers no way in without it, and that the server is gone
# once the program ends. Without a password file and a terminal, no server
# starts. Exits 77 when the VNC server or its password tool is missing.
set -uo pipefail
source_dir="$1"
program="$2"
for tool in Xvnc vncpasswd xauth ss; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done
work="$(mktemp -d)"
remote_pid=""
server=""
cleanup() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null; fi
    if [ -n "$remote_pid" ]; then
        for child in $(children "$remote_pid"); do kill "$child" 2>/dev/null; done
        wait "$remote_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/remote.log" ] && sed 's/^/  remote: /' "$work/remote.log" >&2
    exit 1
}
# The processes whose parent is $1.
children() {
    local stat
    for stat in /proc/[0-9]*/stat; do
        read -r -a fields 2>/dev/null <"$stat" || continue
        # Field 2, the command name, is one word for the processes looked for.
        [ "${fields[3]}" = "$1" ] && echo "${fields[0]}"
    done
}
child_named() {
    local child
    for child in $(children "$1"); do
        [ "$(cat "/proc/$child/comm" 2>/dev/null)" = "$2" ] && echo "$child"
    done
}
cd "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" data
mkdir -m 700 "$XDG_RUNTIME_DIR"  # its own instance lock, not the user's

# No password yet and no terminal: the script refuses, and starts nothing.
if bash "$source_dir/scripts/remote" "$program" </dev/null >"$work/remote.log" 2>&1; then
    fail "started without a password"
fi
grep -q "no VNC password" "$work/remote.log" || fail "no word about the missing password"
[ ! -e "$XDG_CONFIG_HOME/relation-test/vnc-passwd" ] || fail "a password file was made without asking"

mkdir -p "$XDG_CONFIG_HOME/relation-test"
printf 'remote12\n' | vncpasswd -f >"$XDG_CONFIG_HOME/relation-test/vnc-passwd"
chmod 644 "$XDG_CONFIG_HOME/relation-test/vnc-passwd"  # made too open by hand

(cd data && exec bash "$source_dir/scripts/remote" "$program") </dev/null >"$work/remote.log" 2>&1 &
remote_pid=$!
app=""
for _ in $(seq 200); do
    server="$(child_named "$remote_pid" Xvnc)"
    app="$(child_named "$remote_pid" relation-test)"
    [ -n "$server" ] && [ -n "$app" ] && break
    kill -0 "$remote_pid" 2>/dev/null || fail "scripts/remote ended early"
    sleep 0.1
done
[ -n "$server" ] && [ -n "$app" ] || fail "the server and the program did not both start"
# The program takes its instance lock only once its runtime runs on the
# served display, so the lock shows that it got through its start there.
lock="$XDG_RUNTIME_DIR/relation-test-$(id -u).lock"
for _ in $(seq 300); do
    [ -e "$lock" ] && break
    kill -0 "$app" 2>/dev/null || fail "the program ended during its start on the served display"
    sleep 0.1
done
[ -e "$lock" ] || fail "the program did not get through its start on the served display"
[ "$(stat -c %a "$XDG_CONFIG_HOME/relation-test/vnc-passwd")" = 600 ] ||
    fail "the password file stays readable by others"
port="$(sed -n 's/.*served on port \([0-9]*\) .*/\1/p' "$work/remote.log")"
[ -n "$port" ] || fail "no port named"

listening=""
for _ in $(seq 50); do
    listening="$(ss -ltnpH | grep "pid=$server," | awk '{print $4}')"
    [ -n "$listening" ] && break
    sleep 0.1
done
echo "the server listens on: $listening"
[ -n "$listening" ] || fail "the server listens nowhere"
for address in $listening; do
    case "$address" in
        127.0.0.1:* | "[::1]:"*) ;;
        *) fail "the server listens on $address, outside the loopback interface" ;;
    esac
done
echo "$listening" | grep -q ":$port\$" || fail "the server does not listen on the port it names, $port"

# RFB 3.8: the server's version, ours, then the list of security types.
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to port $port"
version="$(dd bs=1 count=12 <&3 2>/dev/null)"
[ "$version" = "RFB 003.008" ] || fail "unexpected server version '$version'"
printf 'RFB 003.008\n' >&3
count="$(dd bs=1 count=1 <&3 2>/dev/null | od -An -tu1)"
[ "$((count))" -gt 0 ] || fail "the server offers no security type"
types="$(dd bs=1 count="$((count))" <&3 2>/dev/null | od -An -tu1 | xargs)"
exec 3<&-
echo "security types offered: $types"
for type in $types; do
    [ "$type" = 2 ] || fail "security type $type is offered beside VNC authentication (2)"
done

# The program ends: the server goes with it, and the script with both.
kill "$app" 2>/dev/null || fail "the program ended before the test ended it"
for _ in $(seq 100); do
    kill -0 "$remote_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$remote_pid" 2>/dev/null && fail "scripts/remote goes on after the program ended"
wait "$remote_pid"
remote_pid=""
kill -0 "$server" 2>/dev/null && fail "the server is still running"
server=""
ss -ltnH | awk '{print $4}' | grep -q ":$port\$" && fail "port $port still listens"
exit 0
