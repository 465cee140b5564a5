#!/usr/bin/env bash
# Calls the real zorvctl binary with a table of inputs and checks output and exit codes.
set -u
ctl=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

empty_drop='\{"id":"","area":"area","title":"","createdAt":"","updatedAt":"","deletedAt":null,"tags":\[\],"options":\{"readonly":false,"blur":false,"hideTitle":false\},"occurredOn":null,"label":null,"body":\[\{"insert":"\\n"\}\],"flows":\{\},"type":"text","readIn":\[\]\}'

# help on every level; bad usage
check "help" 0 'Usage: zorvctl COMMAND.*' "" --help
check "doc help" 0 'Usage: zorvctl doc COMMAND.*' "" doc --help
check "doc read help" 0 'Usage: zorvctl doc read COMMAND.*' "" doc read --help
check "leaf help" 0 'Usage: zorvctl text count.*' "" text count --help
check "no command" 2 "" 'Usage: zorvctl COMMAND.*'
check "unknown command" 2 "" "unknown command 'frob'.*" frob
check "missing argument" 2 "" 'usage: zorvctl id at TEXT' id at
check --stdin "x" "extra argument" 2 "" 'usage: zorvctl text area' text area extra

# records
check --stdin '{}' "empty drop" 0 "$empty_drop" "" doc read drop
check --stdin '{"tags":[" Big  Idea ","big_idea","Alpha"],"type":"list","readIn":["a",null,"",5]}' \
  "drop normalised" 0 '.*"tags":\["alpha","big_idea"\].*"type":"list","readIn":\["a","5"\]\}' "" doc read drop
check --stdin '{"title":"a\nb\u2028c"}' "drop title one line" 0 '.*"title":"a b c".*' "" doc read drop
check --stdin '{"type":"note"}' "drop unknown type" 0 '.*"type":"text".*' "" doc read drop
check --stdin '{"title":5}' "drop type error" 2 "" 'type error.*' doc read drop
check --stdin '{"body":[1]}' "drop body element" 2 "" 'type error.*' doc read drop
check --stdin '[1,2]' "not an object" 2 "" 'type error.*' doc read drop
check --stdin '{"title":' "invalid json" 2 "" 'invalid JSON.*' doc read drop
check --stdin "$(printf '%.0s[' {1..5000})" "too deep" 2 "" 'invalid JSON.*' doc read drop
check --stdin '{"body":{"title":"T","extra":"x","language":"ru","navigationInSpine":true}}' \
  "flow body" 0 '.*"body":\{"title":"T","language":"ru","navigationInSpine":"true"\}\}' "" doc read flow
check --stdin '{"options":{"blur":"yes"}}' "flow options error" 2 "" 'type error.*' doc read flow
check --stdin '{"id":"a"}' "deleted" 0 '\{"id":"a","deletedAt":"null","modified":null\}' "" doc read deleted
check --stdin '{"modified":1}' "deleted modified error" 2 "" 'type error.*' doc read deleted

# identifiers and timestamps
check "id new" 0 '[0-9A-Za-z]{9}-[0-9A-Za-z]{18}' "" id new
check "id at" 0 '7yKBnZQW0-[0-9A-Za-z]{18}' "" id at "2025-03-01 10:20:30.123456Z"
check "id at iso" 0 '7yKBnZQW0-[0-9A-Za-z]{18}' "" id at "2025-03-01T12:20:30.123456+02:00"
check "id at bad" 2 "" "not a timestamp.*" id at "yesterday"
check "time parse offset" 0 '2025-03-01 08:20:30\.000Z' "" time parse "2025-03-01T10:20:30+02:00"
check "time parse date" 0 '2025-03-01 00:00:00\.000Z' "" time parse "2025-03-01"
check "time parse micros" 0 '2025-03-01 10:20:30\.000001Z' "" time parse "2025-03-01 10:20:30.000001Z"
check "time parse bad" 2 "" "not a timestamp.*" time parse "2025-02-30"
check "time parse last moment" 0 '9999-12-31 23:59:59\.999999Z' "" time parse "9999-12-31T23:59:59.999999Z"
check "time parse past 9999" 2 "" "not a timestamp.*" time parse "9999-12-31T23:59:59-23:59"
check "time parse before 0001" 2 "" "not a timestamp.*" time parse "0001-01-01T00:30+01:00"

# text helpers
check --stdin 'My Area-2' "area" 0 'myarea2' "" text area
check --stdin 'Заметки' "area cyrillic" 0 'заметки' "" text area
check --stdin ' Big   Idea ' "tag" 0 'big_idea' "" text tag
check --stdin ' Hello  World ' "simplify" 0 'helloworld' "" text simplify
check --stdin $'ab cd\ne' "count" 0 '\{"characters":6,"charactersText":"6","words":3,"wordsText":"3"\}' "" text count
check --stdin $'\xff\xfe' "invalid utf-8" 2 "" '.*not valid UTF-8' text area

# renderers: drop records or Deltas in, text, HTML, Markdown and index-list tables out
check --stdin '{"title":"T","body":[{"insert":"  Hi\n"}]}' "render text drop" 0 'Hi' "" render text
check --stdin '[{"insert":"a"},{"insert":{"image":"x"}},{"insert":"b\n"}]' "render text delta" 0 'ab' "" \
  render text
check --stdin '{"type":"list","body":[{"check":true,"title":true},{"title":"Milk","check":true}]}' \
  "render text list" 0 '☒ Milk' "" render text
check --stdin '[{"insert":"a<b"},{"insert":"\n","attributes":{"header":1}}]' \
  "render html" 0 '<h1>a&lt;b</h1>' "" render html
check --stdin '[{"insert":"x","attributes":{"link":"javascript:y"}}]' \
  "render html unsafe link" 0 '<p><a href="unsafe:javascript:y" target="_blank">x</a></p>' "" render html
check --stdin '[{"insert":"x\n"}]' "render html page" 0 '<!DOCTYPE html>.*<body><p>x</p></body>.*' "" \
  render html --page
check --stdin '{"title":"T","body":[{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}]}' \
  "render markdown" 0 '## T.\*\*b\*\*' "" render markdown
check --stdin '{"type":"list","title":"T","body":[{"title":true},{"title":"x"}]}' \
  "render read view" 0 ' {10}<h2>T</h2>.*<h4 style="margin:0;">x</h4>.*</table>.* {10}' "" render read-view
check --stdin '{"title":"T","body":[{"insert":"b\n"}]}' "render read view hidden title" 0 '<p>b</p>' "" \
  render read-view --hide-title
check --stdin '[{"title":true,"count":true},{"title":"A","count":3}]' "render list text" 0 'A \(3\)' "" \
  render list-text
check --stdin '[{"title":true},{"title":"<x>"}]' \
  "render list html" 0 '<table>.*<h4 style="margin:0;">&lt;x&gt;</h4>.*</table>' "" render list-html
check --stdin '5' "render not a document" 2 "" 'type error.*' render html
check --stdin '[' "render invalid json" 2 "" 'invalid JSON.*' render text
check --stdin '{"body":[1]}' "render bad drop" 2 "" 'type error.*' render markdown
check --stdin '{}' "render list not array" 2 "" 'type error.*' render list-text
check --stdin '[]' "render unknown flag" 2 "" 'usage: zorvctl render text' render text --page

# databases and settings boxes, with the secrets in a file
export ZORVAPP_SECRET_STORE="file:$work/secrets.json"
db=(--data-dir "$work/data")
check --stdin '{"id":"a1","title":"Привет","extra":[1]}' "db put" 0 "" "" "${db[@]}" db put drops
check --stdin '{"id":"b2","title":"two"}' "db put second" 0 "" "" db put drops "${db[@]}"
check --stdin '{"id":"c3","title":5}' "db put type error" 2 "" 'type error.*' "${db[@]}" db put drops
check --stdin '{"title":"x"}' "db put without id" 2 "" 'type error.*id.*' "${db[@]}" db put drops
check "db list" 0 $'\\{"id":"a1","title":"Привет","extra":\\[1\\]\\}\n\\{"id":"b2","title":"two"\\}' "" \
  "${db[@]}" db list drops
check "db get" 0 '\{"id":"b2","title":"two"\}' "" "${db[@]}" db get drops b2
check "db get missing" 1 "" "not found" "${db[@]}" db get drops c3
check "db delete" 0 "" "" "${db[@]}" db delete drops b2
check "db stats" 0 '\{"records":1,"lines":4,"bytes":[0-9]+\}' "" "${db[@]}" db stats drops
check "db compact" 0 "" "" "${db[@]}" db compact drops
check "db stats compacted" 0 '\{"records":1,"lines":2,"bytes":[0-9]+\}' "" "${db[@]}" db stats drops
# A file without a line feed has no readable header: refused by a read-only command, unchanged.
flows_file="$work/data/databases/zorvapp_flows_encrypted.db"
mkdir -p "$(dirname "$flows_file")"
printf 'AES_ENC:not a header' >"$flows_file"
check "db stats without header" 1 "" ".*zorvapp_flows_encrypted.db.*" "${db[@]}" db stats flows
[ "$(cat "$flows_file")" = 'AES_ENC:not a header' ] || {
  fail "db stats without header: the file was changed"
}
rm "$flows_file"
# Only a write creates a store: the other commands refuse one that does not exist, and leave
# neither a file nor a secret behind.
for command in "stats flows" "list flows" "compact flows" "get flows f1" "delete flows f1"; do
  # shellcheck disable=SC2086
  check "db $command without a file" 1 "" ".*zorvapp_flows_encrypted.db: there is none" \
    "${db[@]}" db $command
done
if [ -e "$flows_file" ] || grep -q flows "$work/secrets.json"; then
  fail "db commands without a file: a file or a secret was created"
fi
check --stdin '{"id":"f1","title":"Part\none\r\ntwo\u0007"}' "db put title" 0 "" "" "${db[@]}" db put flows
check "db title one line" 0 '\{"id":"f1","title":"Part one two "\}' "" "${db[@]}" db get flows f1
check "db unknown store" 2 "" "unknown store 'notes'.*" "${db[@]}" db list notes
check --stdin '{"id":"x","deletedAt":"2025-01-01 00:00:00.000Z"}' "deleted store" 0 "" "" "${db[@]}" db put deleted
# Reading creates no box, nor the key of the encrypted one.
for box in app keys; do
  check "box get from a box never written" 1 "" "not found" "${db[@]}" box get $box nothing
done
if compgen -G "$work/data/*.box" >/dev/null || grep -q box "$work/secrets.json"; then
  fail "box get from a box never written: a box or its key was created"
fi
check --stdin 'secret value' "box put" 0 "" "" "${db[@]}" box put keys auth_current
check "box get" 0 'secret value' "" "${db[@]}" box get keys auth_current
check "box unknown" 2 "" "unknown box.*" "${db[@]}" box get other k
check "bad secret store" 2 "" ".*secret store.*" --secret-store nowhere "${db[@]}" db list drops
/usr/bin/python3 - "$work/secrets.json" <<'PY'
import json, sys
path = sys.argv[1]
secrets = json.load(open(path))
secrets["zorvapp_db_secret_drops"] = "x" * 64
json.dump(secrets, open(path, "w"))
PY
check "wrong key" 1 "" ".*zorvapp_drops_encrypted.db.*wrong key.*" "${db[@]}" db list drops

# drops and flows, as the lists show them
notes=(--data-dir "$work/notes")
field() { /usr/bin/python3 -c "import json,sys; print(json.loads(sys.stdin.readline())['$1'])"; }
check "drop new text" 0 '\{"id":"[0-9A-Za-z]{9}-[0-9A-Za-z]{18}","area":"work",.*"body":\[\{"insert":"\\n"\}\],"flows":\{\},"type":"text","readIn":\[\]\}' \
  "" "${notes[@]}" drops new --area Work
check "drop new list" 0 '.*"body":\[\{"check":true\}\],"flows":\{\},"type":"list".*' "" \
  "${notes[@]}" drops new --type list
check "drop new bad type" 2 "" "--type takes text or list" "${notes[@]}" drops new --type note
check "drops of an area" 0 '\{"id":[^}]*"area":"work".*\}' "" "${notes[@]}" drops list --area work
check "drops search without match" 0 "" "" "${notes[@]}" drops list --search "nothing here"
check "drops bad sort" 2 "" "--sort takes.*" "${notes[@]}" drops list --sort size
check "empty reading list" 0 "" "" "${notes[@]}" drops helper work
flow=$(ZORVAPP_SECRET_STORE="$ZORVAPP_SECRET_STORE" "$ctl" "${notes[@]}" flows new --area work | field id)
first=$("$ctl" "${notes[@]}" drops list --area work | field id)
second=$("$ctl" "${notes[@]}" drops list --area "" --sort createdAt --asc | sed -n 2p | field id)
check "flow add first" 0 "" "" "${notes[@]}" flows add "$flow" "$first"
check "flow add second" 0 "" "" "${notes[@]}" flows add "$flow" "$second"
check "flow order" 0 "\\{\"id\":\"$first\".*\\{\"id\":\"$second\".*" "" "${notes[@]}" flows drops "$flow"
check "flow move to top" 0 "" "" "${notes[@]}" flows move "$flow" 1 0
check "flow order after move" 0 "\\{\"id\":\"$second\".*\\{\"id\":\"$first\".*" "" "${notes[@]}" flows drops "$flow"
check "flow move out of range" 2 "" "index out of range.*" "${notes[@]}" flows move "$flow" 2 0
check "flow remove" 0 "" "" "${notes[@]}" flows remove "$flow" "$first"
check "flow remove again" 1 "" "not found.*" "${notes[@]}" flows remove "$flow" "$first"
check "flows of an area" 0 "\\{\"id\":\"$flow\".*" "" "${notes[@]}" flows list --area work

# the trash and deletion for ever, for drops and flows alike
trash=(--data-dir "$work/trash")
for kind in drops flows; do
  one=$("$ctl" "${trash[@]}" $kind new | field id)
  other=$("$ctl" "${trash[@]}" $kind new | field id)
  check "$kind trash" 0 "" "" "${trash[@]}" $kind trash "$one"
  check "$kind in the trash" 0 "\\{\"id\":\"$one\".*\"deletedAt\":\"[0-9]{4}-[^\"]*Z\".*" "" \
    "${trash[@]}" $kind list --trash
  check "$kind restore" 0 "" "" "${trash[@]}" $kind restore "$one"
  check "$kind restored" 0 "" "" "${trash[@]}" $kind list --trash
  check "$kind restored record" 0 ".*\"deletedAt\":null.*" "" "${trash[@]}" db get $kind "$one"
  check "$kind delete" 0 "" "" "${trash[@]}" $kind delete "$one"
  check "$kind deleted record" 1 "" "not found" "${trash[@]}" db get $kind "$one"
  check "$kind deletion logged" 0 "\\{\"id\":\"$one\",\"deletedAt\":\"[0-9]{4}-[^\"]*Z\".*" "" \
    "${trash[@]}" db get deleted "$one"
  check "$kind other kept" 0 "\\{\"id\":\"$other\".*" "" "${trash[@]}" db get $kind "$other"
  for action in trash restore delete; do
    check "$kind $action missing" 1 "" "not found: no ${kind%s} with id '$one'" \
      "${trash[@]}" $kind $action "$one"
  done
  check "$kind trash usage" 2 "" "usage: zorvctl $kind trash ID" "${trash[@]}" $kind trash
  # While another process (the app) holds the store, the command says so and changes nothing.
  check --command "$kind trash in use" 1 "" ".*zorvapp_${kind}_encrypted.db: it is in use.*" \
    flock "$work/trash/databases/zorvapp_${kind}_encrypted.db" "$ctl" "${trash[@]}" $kind trash "$other"
  check "$kind unchanged while in use" 0 ".*\"deletedAt\":null.*" "" "${trash[@]}" db get $kind "$other"
done

# A change whose write fails (here the file may not grow) is reported, not passed over.
kept=$("$ctl" "${trash[@]}" drops new | field id)
# shellcheck disable=SC2016 # the inner shell expands $0 and $@
check --command "trash write fails" 1 "" ".*the change of '$kept' was not stored" \
  bash -c 'trap "" XFSZ; ulimit -f 1; exec "$0" "$@"' "$ctl" "${trash[@]}" drops trash "$kept"
check "trash write failed, record kept" 0 ".*\"deletedAt\":null.*" "" "${trash[@]}" db get drops "$kept"

# sync needs a current account with a key; without one it says what to do and touches nothing
sync=(--data-dir "$work/sync")
check "sync without account" 1 "" "no current account: link one with 'zorvctl account link.*" \
  "${sync[@]}" sync run
keyless='{"id":"ann@yandex","token":"t","diskType":"yandex","login":"ann","key":null}'
check --stdin "$keyless" "keyless account saved" 0 "" "" "${sync[@]}" box put keys auth_current
check "sync without key" 1 "" "the current account ann@yandex has no key: .*account key new ann@yandex.*" \
  "${sync[@]}" sync run
check "keyless account kept" 0 '.*"id":"ann@yandex".*' "" "${sync[@]}" box get keys auth_current
check --stdin '{"id":' "unreadable account saved" 0 "" "" "${sync[@]}" box put keys auth_current
check "sync with unreadable account" 1 "" "the saved current account does not read.*" \
  "${sync[@]}" sync fill
for bad in "--max-seconds 0" "--max-seconds x" "--max-seconds 99999999999999999" "--max-seconds 1000001" "--max-seconds" "--fast"; do
  # shellcheck disable=SC2086
  check "sync run $bad" 2 "" "(--max-seconds takes|usage: zorvctl sync run).*" "${sync[@]}" sync run $bad
done
check --stdin '{"id":"d1:ann@yandex","diskId":"ann@yandex"}' "sync record" 0 "" "" "${sync[@]}" db put syncs
check "sync clear-cache without account" 0 "" "" "${sync[@]}" sync clear-cache
check "sync records cleared" 0 "" "" "${sync[@]}" db list syncs
check "unreadable account left alone" 0 '\{"id":' "" "${sync[@]}" box get keys auth_current
check --command "sync run in use" 1 "" ".*zorvapp_syncs_encrypted.db: it is in use.*" \
  flock "$work/sync/databases/zorvapp_syncs_encrypted.db" "$ctl" "${sync[@]}" sync run

# transfer cipher and secret keys; passphrases only from files and the environment
printf 'pass phrase 1\n' >"$work/passphrase"
printf 'Tr4nsfer!pass' >"$work/password"
printf 'abcdefghijkl' >"$work/weak"
export ZORV_TEST_PASSPHRASE='pass phrase 1'
keyfile=(--key-file "$work/passphrase")
message=$(printf 'Привет, мир' | "$ctl" crypt encrypt "${keyfile[@]}")
check --stdin "$message" "crypt round trip" 0 'Привет, мир' "" crypt decrypt "${keyfile[@]}"
check --stdin "$message" "crypt key from env" 0 'Привет, мир' "" crypt decrypt --key-env ZORV_TEST_PASSPHRASE
check --stdin "$message" "crypt other kind" 1 "" "decryption failed" crypt decrypt --transfer "${keyfile[@]}"
check --stdin "not Base64" "crypt not a message" 1 "" "decryption failed" crypt decrypt "${keyfile[@]}"
check --stdin "x" "crypt no passphrase" 2 "" "give one of --key-file and --key-env.*" crypt encrypt
check --stdin "x" "crypt argument not echoed" 2 "" "unexpected argument; usage:.*" crypt encrypt s3cret "${keyfile[@]}"
check --stdin "x" "crypt missing key file" 1 "" "cannot read the file.*" crypt encrypt --key-file "$work/none"
check --stdin "x" "crypt unset variable" 2 "" ".*ZORV_TEST_UNSET is not set" crypt encrypt --key-env ZORV_TEST_UNSET
check "key new" 0 '[!-~]{80}' "" key new
check --stdin 'abc' "key fingerprint" 0 'c7890e71361e5da39cf7200cb31b90b6426279055b64775fdf5408b17b9845c9' "" key fingerprint
check --stdin 'abcdefghij1!' "password ok" 0 'ok' "" key check-password
check --stdin 'abcdefghijkl' "password rule" 1 'app.crypt.numbers' "" key check-password
packed=$(printf '%s' '{"id":"ann@yandex","key":"k","title":"encryption key"}' |
  "$ctl" key pack --password-file "$work/password")
check --stdin "$packed" "key unpack" 0 '\{"id":"ann@yandex","key":"k","title":"encryption key"\}' "" \
  key unpack --password-file "$work/password"
check --stdin "$packed" "key unpack wrong password" 1 "" 'app.crypt.incorrectCorrupted' \
  key unpack --password-file "$work/passphrase"
check --stdin '{"key":"k"}' "key pack weak password" 1 "" 'app.crypt.numbers' key pack --password-file "$work/weak"
check --stdin '{' "key pack not JSON" 2 "" 'invalid JSON.*' key pack --password-file "$work/password"

check_summary
