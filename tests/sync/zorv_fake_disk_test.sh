#!/usr/bin/env bash
# Runs the real zorv-fake-disk program for each disk and talks to it over loopback through
# bash's /dev/tcp: usage errors, the printed settings, answers, and a clean stop on SIGTERM.
set -u
prog=$1
failures=0
out=$(mktemp)
pid=""
trap 'rm -f "$out"; [ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT

fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# status PORT REQUEST: the status line of the answer.
status() {
  exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf '%b' "$2" >&3
  head -1 <&3 | tr -d '\r'
  exec 3<&-
}

# start ARGS...: runs the program and waits for its settings; sets pid and port.
start() {
  "$prog" "$@" >"$out" &
  pid=$!
  for _ in $(seq 100); do
    grep -q '^export' "$out" && break
    sleep 0.05
  done
  port=$(grep -o '127\.0\.0\.1:[0-9]*' "$out" | head -1 | cut -d: -f2)
}

stop() {
  kill -TERM "$pid"
  wait "$pid" || fail "$1: exit $? after SIGTERM"
  pid=""
}

"$prog" --help >/dev/null || fail "--help"
for args in "" "--port" "--yandex --port 70000" "--yandex --port x" "--dropbox"; do
  # shellcheck disable=SC2086
  "$prog" $args >/dev/null 2>&1
  [ $? -eq 2 ] || fail "usage error for '$args'"
done

start --yandex
grep -q '^export ZORVAPP_YANDEX_DISK_URL=http://127.0.0.1:' "$out" || fail "yandex settings"
[ "$(status "$port" 'GET /info HTTP/1.1\r\nHost: x\r\nAuthorization: OAuth yandex-token\r\nConnection: close\r\n\r\n')" = "HTTP/1.1 200 OK" ] ||
  fail "yandex login information"
[ "$(status "$port" 'PUT /v1/disk/resources?path=app:/-drops HTTP/1.1\r\nHost: x\r\nAuthorization: OAuth wrong\r\nConnection: close\r\n\r\n')" = "HTTP/1.1 401 Unauthorized" ] ||
  fail "yandex wrong token"
stop yandex

start --google --token secret-1
grep -q '^export ZORVAPP_AUTH_RELAY_URL=http://127.0.0.1:' "$out" || fail "google settings"
[ "$(status "$port" 'GET /drive/v3/files?spaces=appDataFolder HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer secret-1\r\nConnection: close\r\n\r\n')" = "HTTP/1.1 200 OK" ] ||
  fail "google listing"
stop google

[ "$failures" -eq 0 ] && echo "zorv-fake-disk: all checks passed"
exit $((failures > 0))
