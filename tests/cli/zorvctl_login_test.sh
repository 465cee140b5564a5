#!/usr/bin/env bash
# zorvctl account login against the real zorv-fake-disk programs (loopback only): the printed
# address is fetched as a browser would, following the fake's redirect back to zorvctl.
set -u
ctl=$1
fake=$2
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2154 # p is the trap's own loop variable
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
export ZORVAPP_SECRET_STORE="file:$work/secrets.json"

# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
# shellcheck source=start_fake.sh
source "$(dirname "$0")/start_fake.sh"

# browse URL: fetches it and follows redirects; prints the last page.
browse() {
  /usr/bin/python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=10).read().decode())' "$1"
}

# login NAME DISK VISIT EXPECTED_EXIT EXPECTED_LAST_LINE [ARGS...]: runs the command in the
# background, fetches the address it prints when VISIT is "yes", and checks its end.
login() {
  local name=$1 disk=$2 visit=$3 want_exit=$4 want_last=$5
  shift 5
  checks=$((checks + 1))
  local out="$work/$name.out" err="$work/$name.err"
  "$ctl" --data-dir "$work/data" account login "$disk" "$@" >"$out" 2>"$err" </dev/null &
  local pid=$!
  for _ in $(seq 100); do
    [ -s "$out" ] && break
    sleep 0.05
  done
  local address
  address=$(head -n 1 "$out")
  [[ "$address" =~ ^http://127\.0\.0\.1:[0-9]+/.*code_challenge_method=S256 ]] ||
    fail "$name: printed address '$address'"
  if [ "$visit" = yes ]; then
    browse "$address" >"$work/$name.page" 2>&1 || fail "$name: the browser got no page"
    grep -q 'You can close this tab' "$work/$name.page" || fail "$name: page $(cat "$work/$name.page")"
  fi
  wait "$pid"
  local code=$?
  [ "$code" -eq "$want_exit" ] || fail "$name: exit $code, expected $want_exit ($(cat "$err"))"
  local last
  last=$( (cat "$out"; cat "$err") | tail -n 1)
  [[ "$last" =~ ^${want_last}$ ]] || fail "$name: last line '$last', expected '$want_last'"
}

start_fake --yandex --token yandex-secret-token
start_fake --google --token google-secret-access --refresh google-secret-refresh

login yandex yandex yes 0 'ivan@yandex'
login google google yes 0 'ivan@google'
login timeout yandex no 1 'sign-in failed: no sign-in answer came in time' \
  --timeout-seconds 1
listed=$("$ctl" --data-dir "$work/data" account list 2>&1)
[[ "$listed" == *'"id":"ivan@google"'* && "$listed" == *'"id":"ivan@yandex"'* ]] ||
  fail "list: $listed"

for args in "dropbox" "yandex --timeout-seconds 0" "google --timeout-seconds x"; do
  # shellcheck disable=SC2086
  check "usage '$args'" 2 "" "" --data-dir "$work/data" account login $args
done

if grep -rqE 'secret-token|secret-access|secret-refresh|fake-code-|ya29\.' "$work"/*.out "$work"/*.err "$work"/*.page; then
  fail "a token or a code reached the output"
fi

check_summary
