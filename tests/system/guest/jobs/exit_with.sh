# Job for the runner's host-side check: prints its arguments and the environment it got, then
# exits with the status given first.
status=$1
shift
echo "job-args:$(printf ' <%s>' "$@")"
echo "job-env: build=$TOVINIX_BUILD src=$TOVINIX_SRC results=$TOVINIX_RESULTS"
[ -d "$TOVINIX_RESULTS" ] && [ -w "$TOVINIX_RESULTS" ] && echo "job-results: writable"
case "$status" in
    hang) exec sleep 1000 ;;
    panic) echo c >/proc/sysrq-trigger ;;         # the kernel crashes
    vanish) echo o >/proc/sysrq-trigger; sleep 60 ;;  # powers off before the status line
esac
exit "$status"
