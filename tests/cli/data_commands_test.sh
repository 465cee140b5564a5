#!/usr/bin/env bash
# zorvctl's data and keep commands on real files: archives in the downloads folder, imports
# into fresh and filled databases, damaged files, Keep Takeouts.
set -u
ctl=$1
takeout_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
# shellcheck disable=SC2016 # xdg-user-dirs expands $HOME itself
echo 'XDG_DOWNLOAD_DIR="$HOME/Загрузки"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
exports="$HOME/Загрузки/ZorvApp/exports"
export ZORVAPP_SECRET_STORE="file:$work/secrets.json"
one=(--data-dir "$work/one")
two=(--data-dir "$work/two")
field() { /usr/bin/python3 -c "import json,sys; print(json.loads(sys.stdin.readline())['$1'])"; }
new_drop() { "$ctl" "${one[@]}" drops new --area work | field id; }

first=$(new_drop)
second=$(new_drop)
new_drop >/dev/null
flow=$("$ctl" "${one[@]}" flows new --area work | field id)
other=$("$ctl" "${one[@]}" flows new --area work | field id)
"$ctl" "${one[@]}" flows add "$flow" "$first"
"$ctl" "${one[@]}" flows add "$other" "$second"

check "export without area" 2 "" "usage: zorvctl data export.*" "${one[@]}" data export --zip
check "export unknown option" 2 "" "usage: zorvctl data export.*" "${one[@]}" data export --area work --all
check "export zipped" 0 "$exports/[0-9]{6}_[0-9]{6}-work-all\.json\.zip" "" "${one[@]}" data export --area Work --zip
check "export two flows" 0 "$work/two-flows.json" "" \
  "${one[@]}" data export --area work --flow "$flow" --flow "$other" --out "$work/two-flows.json"
check "export one flow" 0 "$exports/[0-9]{6}_[0-9]{6}-work-1_flows\.json" "" \
  "${one[@]}" data export --area work --flow "$flow"
zip_file=$(ls "$exports"/*.json.zip)

check "import into its own database" 0 '\{"drops":0,"flows":0\}' "" "${one[@]}" data import "$zip_file"
check "import one flow" 0 '\{"drops":1,"flows":1\}' "" "${two[@]}" data import "$exports"/*-1_flows.json
check "import zipped" 0 '\{"drops":2,"flows":1\}' "" "${two[@]}" data import "$zip_file"
check "import again" 0 '\{"drops":0,"flows":0\}' "" "${two[@]}" data import "$work/two-flows.json"
[ "$("$ctl" "${two[@]}" drops list --area work | wc -l)" -eq 3 ] || fail "import: three drops expected"

printf '{"drops":[{"id":"bad/id","createdAt":"2025-01-01"},{"id":"ok1","createdAt":"2025-01-01","updatedAt":"2025-01-01"}]}' >"$work/partly.json"
check "records skipped" 0 '\{"drops":1,"flows":0\}' "data.recordsSkipped: 1" "${two[@]}" data import "$work/partly.json"
printf '{"drops":[' >"$work/cut.json"
head -c 100 "$zip_file" >"$work/cut.json.zip"
printf '[1,2]' >"$work/array.json"
before=$("$ctl" "${two[@]}" db stats drops)
check "import not JSON" 1 "" "data.archiveNotJson" "${two[@]}" data import "$work/cut.json"
check "import truncated ZIP" 1 "" "data.archiveDamaged" "${two[@]}" data import "$work/cut.json.zip"
check "import not an archive" 1 "" "data.nothingImported" "${two[@]}" data import "$work/array.json"
check "import missing file" 1 "" ".*data\.importError" "${two[@]}" data import "$work/none.json"
check "import folder" 1 "" ".*data\.importError" "${two[@]}" data import "$work"
[ "$("$ctl" "${two[@]}" db stats drops)" = "$before" ] || fail "refused imports changed the database"

cp "$work/two-flows.json" "$exports/copy-a.json"
cp "$work/two-flows.json" "$exports/copy-b.json"
check "files" 0 '(\{"path":"[^"]+","size":[0-9]+\}'$'\n'')*\{"path":"[^"]+","size":[0-9]+\}' "" data files
[ "$("$ctl" data files exports | wc -l)" -eq 4 ] || fail "files: four exports expected"
check "files documents" 0 "" "" data files documents
check "files unknown folder" 2 "" "usage: .*" data files secrets
check "dedupe" 0 '\{"removed":1\}' "" data dedupe
check "dedupe again" 0 '\{"removed":0\}' "" data dedupe

(cd "$takeout_dir" && /usr/bin/python3 -c '
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for root, _, files in sorted(os.walk("Takeout")):
        for name in sorted(files):
            z.write(os.path.join(root, name))
' "$work/takeout.zip")
check "keep takeout" 0 '\{"drops":5\}' "" "${two[@]}" keep import "$work/takeout.zip"
check "keep takeout again" 0 '\{"drops":0\}' "" "${two[@]}" keep import "$work/takeout.zip"
check "keep note" 0 '\{"drops":1\}' "" "${one[@]}" keep import "$takeout_dir/Takeout/Keep/Shopping.json"
check "keep other file" 2 "" "usage: .*" "${one[@]}" keep import "$takeout_dir/Takeout/Keep/Shopping.html"
check "keep not a Takeout" 1 "" "data.noJsonFilesFound" "${one[@]}" keep import "$zip_file"
[ "$("$ctl" "${two[@]}" drops list --area keep | wc -l)" -eq 5 ] || fail "keep: five drops expected"

check_summary
