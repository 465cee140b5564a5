# shellcheck shell=bash
# Sourced by the zorvctl scripts: runs zorvctl ($ctl) and compares its exit code and output.
# The script sets $ctl and $work (a scratch folder); when it sets $check_log, every output is
# appended to that file (for a later search for secrets). $last_out holds the last standard output.

failures=0
checks=0

fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# check [--stdin TEXT] [--command] NAME EXPECTED_EXIT STDOUT_PATTERN STDERR_PATTERN ARGS...
# Patterns are extended regular expressions matched against the whole output ("" = anything).
# Standard input is TEXT, or empty without --stdin. With --command, ARGS are a whole command line
# (zorvctl under flock, say) rather than zorvctl's arguments.
check() {
  local input="" piped=no program=("$ctl")
  while true; do
    case $1 in
      --stdin)
        input=$2 piped=yes
        shift 2
        ;;
      --command)
        program=()
        shift
        ;;
      *) break ;;
    esac
  done
  local name=$1 want_exit=$2 out_pattern=$3 err_pattern=$4
  shift 4
  local out err code
  if [ "$piped" = yes ]; then
    out=$(printf '%s' "$input" | "${program[@]}" "$@" 2>"$work/check_stderr")
  else
    out=$("${program[@]}" "$@" 2>"$work/check_stderr" </dev/null)
  fi
  code=$?
  err=$(cat "$work/check_stderr")
  checks=$((checks + 1))
  last_out=$out
  [ -z "${check_log:-}" ] || printf '%s\n%s\n' "$out" "$err" >>"$check_log"
  local problems=""
  [ "$code" -eq "$want_exit" ] || problems+="; exit $code, expected $want_exit (stderr '$err')"
  if [ -n "$out_pattern" ] && ! [[ "$out" =~ ^${out_pattern}$ ]]; then
    problems+="; stdout '$out' does not match '$out_pattern'"
  fi
  if [ -n "$err_pattern" ] && ! [[ "$err" =~ ^${err_pattern}$ ]]; then
    problems+="; stderr '$err' does not match '$err_pattern'"
  fi
  [ -z "$problems" ] || fail "$name: ${problems#; }"
}

# check_summary: prints the counts; fails when a check or a fail call did.
check_summary() {
  echo "$checks checks, $failures failed"
  [ "$failures" -eq 0 ]
}
