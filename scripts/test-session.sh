#!/usr/bin/env bash
# Runs a command inside a private headless desktop session: an Xvfb display, a private D-Bus
# session bus (the accessibility bus activates on it), fresh HOME and XDG folders and an unlocked
# gnome-keyring. Everything is stopped and removed afterwards; the exit code is the command's.
#   scripts/test-session.sh COMMAND [ARG...]
# ZORV_SESSION_TIMEOUT (seconds, default 900) bounds the whole run: a keyring prompt or a stuck
# test must never hang the caller.
set -euo pipefail

if [ "${1:-}" = "--inside-session" ]; then
  # Second stage, on the private session bus.
  session_dir=$2
  shift 2
  export HOME="$session_dir/home"
  export XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$session_dir/runtime"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # A fresh keyring created with a throw-away password; unlocked, it never prompts.
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  keyring_env=$(printf %s "$password" |
    gnome-keyring-daemon --unlock --components=secrets 2>>"$session_dir/keyring.log")
  unset password
  set -a
  eval "$keyring_env"
  set +a
  exec "$@"
fi

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

limit=${ZORV_SESSION_TIMEOUT:-900}
session_dir=$(mktemp -d "${TMPDIR:-/tmp}/zorv-session.XXXXXX")
xvfb_pid=

cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$session_dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# -displayfd picks a free display and reports its number once the server is ready.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp \
  3>"$session_dir/display" 2>"$session_dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$session_dir/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "test-session: Xvfb did not start:" >&2
    cat "$session_dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$session_dir/display" ]; then
  echo "test-session: Xvfb did not report a display within 10 s" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$session_dir/display")"

status=0
timeout --kill-after=10 "$limit" \
  dbus-run-session -- bash "$(readlink -f "$0")" --inside-session "$session_dir" "$@" || status=$?
if [ "$status" -eq 124 ]; then
  echo "test-session: stopped after $limit s" >&2
fi
exit "$status"
