#!/usr/bin/env bash
# Drives the real zorvctl account commands against the real zorv-fake-disk programs (loopback
# only) and checks output, exit codes, the key file, and that no token or key is ever printed.
set -u
ctl=$1
fake=$2
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2154 # p is the trap's own loop variable
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
export ZORVAPP_SECRET_STORE="file:$work/secrets.json"
# Every output checked, for the search for secrets at the end.
check_log="$work/all_output"

# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
# shellcheck source=start_fake.sh
source "$(dirname "$0")/start_fake.sh"

start_fake --yandex --token yandex-secret-token
start_fake --google --token google-secret-access --refresh google-secret-refresh
export Y_TOKEN=yandex-secret-token G_TOKEN=google-secret-access G_REFRESH=google-secret-refresh
export EMPTY=""
one=(--data-dir "$work/one")
two=(--data-dir "$work/two")
hex='[0-9a-f]{64}'

check "help" 0 'Usage: zorvctl account COMMAND.*' "" account --help
check "key help" 0 'Usage: zorvctl account key COMMAND.*' "" account key --help
check "list without accounts" 0 "" "" "${one[@]}" account list
[ -e "$work/one" ] && fail "list without accounts: it created the data folder"

# linking
check "link without token" 1 "" "auth.emptyToken" "${one[@]}" account link yandex --token-env EMPTY
check "link unknown disk" 2 "" "usage: .*" "${one[@]}" account link dropbox --token-env Y_TOKEN
check "token on the command line" 2 "" "unexpected option; usage: .*" \
  "${one[@]}" account link yandex --token yandex-secret-token
check "link wrong token" 1 "" "the login service gave no answer: .*401.*" \
  "${one[@]}" account link yandex --token-env G_TOKEN
check "link yandex" 0 "ivan@yandex" "" "${one[@]}" account link yandex --token-env Y_TOKEN
check "link again" 1 "" "auth.tokenDuplicate" "${one[@]}" account link yandex --token-env Y_TOKEN
check "link google" 0 "ivan@google" "" \
  "${one[@]}" account link google --token-env G_TOKEN --refresh-env G_REFRESH
check "list" 0 $'\\{"id":"ivan@google","diskType":"google","hasKey":false,"current":false\\}\n\\{"id":"ivan@yandex","diskType":"yandex","hasKey":false,"current":false\\}' "" \
  "${one[@]}" account list

# keys and the current account
check "use without key" 1 "" "the account has no key.*" "${one[@]}" account use ivan@yandex
check "use unknown" 1 "" "no account 'nobody@yandex'" "${one[@]}" account use nobody@yandex
check "fingerprint without key" 1 "" "the account has no key" \
  "${one[@]}" account key fingerprint ivan@yandex
check "key new" 0 "$hex" "" "${one[@]}" account key new ivan@yandex
first=$last_out
check "key new over a key" 1 "" ".*--force.*" "${one[@]}" account key new ivan@yandex
check "key kept" 0 "$first" "" "${one[@]}" account key fingerprint ivan@yandex
check "key new forced" 0 "$hex" "" "${one[@]}" account key new ivan@yandex --force
key_one=$last_out
[ "$key_one" != "$first" ] || fail "key new forced: the same key"
check "use" 0 "" "" "${one[@]}" account use ivan@yandex
check "list current" 0 '.*\{"id":"ivan@yandex","diskType":"yandex","hasKey":true,"current":true\}' "" \
  "${one[@]}" account list

# the key file, carried to a second data folder
printf 'lettersonlypassword\n' >"$work/weak"
printf 'Correct-horse-9!\n' >"$work/password"
printf 'Wrong-horse-9!\n' >"$work/wrong"
check "save weak password" 1 "" "app.crypt.numbers" \
  "${one[@]}" account key save ivan@yandex "$work/k.zorv.key" --password-file "$work/weak"
[ -e "$work/k.zorv.key" ] && fail "save weak password: a file was written"
check "save" 0 "" "" \
  "${one[@]}" account key save ivan@yandex "$work/k.zorv.key" --password-file "$work/password"
[ "$(stat -c %a "$work/k.zorv.key")" = 600 ] || fail "save: the key file is not 0600"
grep -q '^[A-Za-z0-9+/=]*$' "$work/k.zorv.key" || fail "save: the key file is not one Base64 message"
check "save over a file" 1 "" "cannot create the key file.*" \
  "${one[@]}" account key save ivan@yandex "$work/k.zorv.key" --password-file "$work/password"
check "link on two" 0 "ivan@yandex" "" "${two[@]}" account link yandex --token-env Y_TOKEN
check "load wrong password" 1 "" "app.crypt.(invalidPassword|incorrectCorrupted)" \
  "${two[@]}" account key load ivan@yandex "$work/k.zorv.key" --password-file "$work/wrong"
check "load" 0 "$key_one" "" \
  "${two[@]}" account key load ivan@yandex "$work/k.zorv.key" --password-file "$work/password"
check "fingerprint on two" 0 "$key_one" "" "${two[@]}" account key fingerprint ivan@yandex
check "load for another account" 0 "$key_one" "note: the key was saved for the account 'ivan@yandex'" \
  "${one[@]}" account key load ivan@google "$work/k.zorv.key" --password-file "$work/password"

# in use while another process holds the accounts file
auths="$work/one/databases/zorvapp_auths_encrypted.db"
exec 9<"$auths"
flock -n 9 || fail "could not lock the accounts file"
check "list in use" 1 "" ".*in use.*" "${one[@]}" account list
check "link in use" 1 "" ".*in use.*" "${one[@]}" account link yandex --token-env Y_TOKEN
exec 9<&-

# removing and clearing
check "remove current" 0 "" "" "${one[@]}" account remove ivan@yandex
# (box get prints the saved account whole, secrets included: kept out of the checked output)
[ "$("$ctl" "${one[@]}" box get keys auth_current)" = null ] || fail "remove current: still current"
check "list after remove" 0 '\{"id":"ivan@google","diskType":"google","hasKey":true,"current":false\}' "" \
  "${one[@]}" account list
check "remove unknown" 1 "" "no account 'ivan@yandex'" "${one[@]}" account remove ivan@yandex
check "use google" 0 "" "" "${one[@]}" account use ivan@google
check "list google current" 0 '.*"current":true\}' "" "${one[@]}" account list
check "clear" 0 "" "" "${one[@]}" account clear
[ "$("$ctl" "${one[@]}" box get keys auth_current)" = null ] || fail "clear: still current"

# Nothing printed above holds a token or a key.
secret_key=$("$ctl" "${two[@]}" db get auths ivan@yandex | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["key"])')
[ ${#secret_key} -eq 80 ] || fail "the stored key is not an 80-character key"
for secret in yandex-secret-token google-secret-access google-secret-refresh "$secret_key"; do
  grep -qF -- "$secret" "$check_log" && fail "a secret appeared in the output"
done

check_summary
