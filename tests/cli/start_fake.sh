# Sourced by the zorvctl scripts that need a fake disk; they set $fake (the zorv-fake-disk
# program), $work (a scratch folder) and the array $pids (killed on exit).

# start_fake ARGS...: runs a fake disk and exports the addresses it prints.
start_fake() {
  local out="$work/fake.$#.$RANDOM"
  "$fake" "$@" >"$out" &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q '^# access token' "$out" && break
    sleep 0.05
  done
  eval "$(grep '^export' "$out")"
}
