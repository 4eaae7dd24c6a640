#!/bin/bash
# Host side of the runner: it passes the job's arguments, environment, output and exit status
# through, reports a timeout, a kernel panic and a guest that ends without a status, and
# leaves no temporary file or qemu behind. A build directory and a job under /tmp are seen in the
# guest at their paths, beside the guest's own writable /tmp.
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

# A build directory and a job of a tree cloned under /tmp.
in_tmp=$(mktemp -d /tmp/tovinix-runner.XXXXXX)
trap 'rm -rf "$tmp" "$in_tmp"' EXIT
mkdir "$in_tmp/build"
cat >"$in_tmp/job.sh" <<'EOF'
[ -d "$TOVINIX_BUILD" ] && echo "job-build: $TOVINIX_BUILD"
echo "job-self: $(ls "$(dirname "$0")" | tr '\n' ' ')"
: >/tmp/written && echo "job-tmp: writable"
EOF
run_in_tmp() {
    TMPDIR=$tmp "$runner" --guest-dir "$guest_dir" --build-dir "$in_tmp/build" \
        --source-dir "$source_dir" --timeout 60 -- "$in_tmp/job.sh" >"$tmp/in_tmp.out" 2>"$tmp/in_tmp.err"
    echo $? >"$tmp/in_tmp.rc"
}

run_in_tmp &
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
expect_rc in_tmp 0
grep -qxF "job-build: $in_tmp/build" "$tmp/in_tmp.out" || fail "build directory under /tmp not in the guest"
grep -qxF 'job-self: build job.sh ' "$tmp/in_tmp.out" || fail "job's directory under /tmp not in the guest"
grep -qxF 'job-tmp: writable' "$tmp/in_tmp.out" || fail "the guest's own /tmp not writable"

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
[ "$failures" = 0 ] && echo "PASS: runner status, output, timeout, clean-up and paths under /tmp"
[ "$failures" = 0 ]
