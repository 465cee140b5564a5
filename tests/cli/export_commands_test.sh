#!/usr/bin/env bash
# zorvctl export on real files: documents of a drop and a flow in every format, into the
# documents folder or a chosen file, zipped or not; unknown formats and missing records.
set -u
ctl=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
# shellcheck disable=SC2016 # xdg-user-dirs expands $HOME itself
echo 'XDG_DOWNLOAD_DIR="$HOME/Загрузки"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
docs="$HOME/Загрузки/ZorvApp/documents"
export ZORVAPP_SECRET_STORE="file:$work/secrets.json"
db=(--data-dir "$work/db")

# Two drops of one flow (the second first in flow order), one with a hostile title.
cat >"$work/archive.json" <<'JSON'
{"drops":[
 {"id":"d1","createdAt":"2025-01-01 00:00:01.000Z","updatedAt":"2025-01-01 00:00:01.000Z",
  "title":"../Отчёт 🌊","area":"work","type":"text","flows":{"f1":"2025-01-02 00:00:02.000Z"},
  "body":[{"insert":"Hello "},{"insert":"world","attributes":{"bold":true}},{"insert":"\n"}]},
 {"id":"d2","createdAt":"2025-01-01 00:00:02.000Z","updatedAt":"2025-01-01 00:00:02.000Z",
  "title":"Intro","area":"work","type":"text","flows":{"f1":"2025-01-02 00:00:01.000Z"},
  "body":[{"insert":"First words\n"}]}],
 "flows":[{"id":"f1","createdAt":"2025-01-01 00:00:00.000Z","updatedAt":"2025-01-01 00:00:00.000Z",
  "title":"Книга","area":"work","body":{}}]}
JSON
"$ctl" "${db[@]}" data import "$work/archive.json" >/dev/null || fail "import of the fixture"

check "drop txt" 0 "$docs/_Отчёт 🌊\.txt" "" "${db[@]}" export drop d1 --format txt
[ "$(cat "$docs/_Отчёт 🌊.txt")" = "Hello world" ] || fail "drop txt content"
check "drop md zipped" 0 "$docs/_Отчёт 🌊\.md\.zip" "" "${db[@]}" export drop d1 --format md --zip
md=$(/usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.namelist()[0]); print(z.read(z.namelist()[0]).decode())' "$docs/_Отчёт 🌊.md.zip")
[ "$(printf '%s\n' "$md" | head -3)" = "$(printf '_Отчёт 🌊.md\n# zorvapp\n## ../Отчёт 🌊')" ] ||
  fail "drop md: '$md'"
check "drop html to a file" 0 "$work/out page.html" "" "${db[@]}" export drop d1 --format html --out "$work/out page.html"
grep -q '<!DOCTYPE html>.*<strong>world</strong>' <(tr -d '\n' <"$work/out page.html") || fail "html page"
check "drop epub" 0 "$docs/_Отчёт 🌊\.epub" "" "${db[@]}" export drop d1 --format epub
check "drop docx" 0 "$docs/_Отчёт 🌊\.docx" "" "${db[@]}" export drop d1 --format docx

check "flow txt in flow order" 0 "$docs/Книга\.txt" "" "${db[@]}" export flow f1 --format txt
[ "$(tr '\n' '|' <"$docs/Книга.txt")" = "Intro||First words||../Отчёт 🌊||Hello world" ] ||
  fail "flow txt: $(cat "$docs/Книга.txt")"
check "flow txt without titles" 0 "$work/plain.txt" "" "${db[@]}" export flow f1 --format txt --no-titles --out "$work/plain.txt"
[ "$(tr '\n' '|' <"$work/plain.txt")" = "First words||Hello world" ] || fail "flow txt without titles"
check "flow html zipped" 0 "$docs/Книга\.html\.zip" "" "${db[@]}" export flow f1 --format html --zip
check "flow epub" 0 "$docs/Книга\.epub" "" "${db[@]}" export flow f1 --format epub
check "flow docx" 0 "$docs/Книга\.docx" "" "${db[@]}" export flow f1 --format docx
for book in "$docs/Книга.epub" "$docs/_Отчёт 🌊.epub" "$docs/Книга.docx" "$docs/_Отчёт 🌊.docx"; do
  /usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).testzip()' "$book" ||
    fail "not a ZIP: $book"
done

check "unknown format" 2 "" "unknown format \"pdf\".*" "${db[@]}" export drop d1 --format pdf
check "archive format" 2 "" "unknown format \"json\".*" "${db[@]}" export flow f1 --format json
check "no format" 2 "" "usage: zorvctl export drop.*" "${db[@]}" export drop d1
check "no-titles for a drop" 2 "" "usage: zorvctl export drop.*" "${db[@]}" export drop d1 --format txt --no-titles
check "missing drop" 1 "" "Wrong drop id" "${db[@]}" export drop nope --format md
check "missing flow" 1 "" "Wrong flow id" "${db[@]}" export flow d1 --format md
check "unwritable out" 1 "" "cannot write the document: .*" "${db[@]}" export drop d1 --format txt --out "$work/none/x.txt"
[ "$(find "$HOME" -type f | grep -vc "/documents/\|user-dirs.dirs")" -eq 0 ] ||
  fail "files outside the documents folder: $(find "$HOME" -type f)"

check_summary
