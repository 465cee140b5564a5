# shellcheck shell=bash
# Sourced by the zorvctl scripts that need a fake disk; they set $fake (the zorv-fake-disk
# program), $work (a scratch folder) and the array $pids (killed on exit).

# start_fake ARGS...: runs a fake disk and exports the addresses it prints. Without them the
# commands would fall back to the real services' addresses, so a fake that does not come up
# ends the script.
start_fake() {
  local out="$work/fake.$#.$RANDOM"
  "$fake" "$@" >"$out" &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q '^# access token' "$out" && break
    sleep 0.05
  done
  if ! grep -q '^# access token' "$out"; then
    echo "the fake disk did not start: $fake" >&2
    exit 1
  fi
  eval "$(grep '^export' "$out")"
}
