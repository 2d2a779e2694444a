#!/bin/sh
# A stored login from the API stand-in: the stand-in runs on its own so
# that the login of an earlier run is still known to it when the app starts.
#   stored-login.sh KTPLOX DEVSERVER SEED SCRIPT SHOTS [SEED-OPTION]
# DATA_CHECK in the environment, a shell command, runs in the app's data
# directory after the run and must succeed.
set -eu
ktplox=$1 devserver=$2 seed=$3 script=$4 shots=$5
work=$(mktemp -d)
cleanup() {
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
"$devserver" --port 0 > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/server.log" && break
    sleep 0.1
done
api=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$work/server.log")
[ -n "$api" ] || { cat "$work/server.log"; exit 1; }
export KTPLOX_DATA_DIR="$work/data" KTPLOX_API_HOST="$api"
"$seed" 13912345678 ${6:-}
rm -rf "$shots"
"$ktplox" --headless --script "$script" --shots "$shots"
# Every script that uses this ends in the laboratory with its screenshot.
test -s "$shots/laboratory.png"
if [ -n "${DATA_CHECK:-}" ]; then
    (cd "$work/data" && sh -c "$DATA_CHECK")
fi
