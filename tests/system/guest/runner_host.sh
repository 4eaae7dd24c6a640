#!/bin/bash
# Host side of the runner: it passes the job's arguments, environment, output and exit status
# through, reports a timeout, a kernel panic and a guest that ends without a status, and
# leaves no temporary file or qemu behind.
# Several guests run at once here, as under a parallel ctest.
set -u
runner=$1 guest_dir=$2 build_dir=$3 source_dir=$4
job=$(dirname "$(realpath "$0")")/jobs/exit_with.sh

# The runs' temporary directories go to a private TMPDIR, so that what is left is ours alone.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run() {  # name timeout job-args...
    local name=$1 timeout=$2
    shift 2
    TMPDIR=$tmp "$runner" --guest-dir "$guest_dir" --build-dir "$build_dir" \
        --source-dir "$source_dir" --timeout "$timeout" -- "$job" "$@" \
        >"$tmp/$name.out" 2>"$tmp/$name.err"
    echo $? >"$tmp/$name.rc"
}

run ok 60 0 "two words" '$HOME' &
run seven 60 7 &
run hang 15 hang &
run panic 60 panic &
run vanish 60 vanish &
wait

expect_rc() {  # name status
    local rc
    rc=$(cat "$tmp/$1.rc")
    [ "$rc" = "$2" ] || { fail "$1: status $rc, expected $2"; cat "$tmp/$1.out" "$tmp/$1.err"; }
}
expect_rc ok 0
expect_rc seven 7
expect_rc hang 124
expect_rc panic 125
expect_rc vanish 126

grep -qxF 'job-args: <two words> <$HOME>' "$tmp/ok.out" || fail "arguments not passed unchanged"
grep -qxF "job-env: build=$(realpath "$build_dir") src=$(realpath "$source_dir") results=/run/guest/results" \
    "$tmp/ok.out" || fail "environment not as given"
grep -qxF 'job-results: writable' "$tmp/ok.out" || fail "results directory not writable"
grep -q 'TIMEOUT' "$tmp/hang.err" || fail "no timeout message"
grep -q 'panicked' "$tmp/panic.err" || fail "no panic message"
grep -q 'no job status' "$tmp/vanish.err" || fail "no message for a missing status"

leftovers=$(find "$tmp" -mindepth 1 -maxdepth 1 -name 'tovinix-guest.*')
[ -z "$leftovers" ] || fail "temporary directories left: $leftovers"
# A qemu of these runs would carry its share's path on its command line.
if grep -qsF "$tmp/tovinix-guest" /proc/[0-9]*/cmdline; then
    fail "qemu still running"
fi
[ "$failures" = 0 ] && echo "PASS: runner status, output, timeout and clean-up"
[ "$failures" = 0 ]
