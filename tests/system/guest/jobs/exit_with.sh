# Job for the runner's host-side check: prints its arguments and the environment it got, then
# exits with the status given first.
status=$1
shift
echo "job-args:$(printf ' <%s>' "$@")"
echo "job-env: build=$TOVINIX_BUILD src=$TOVINIX_SRC results=$TOVINIX_RESULTS"
[ -d "$TOVINIX_RESULTS" ] && [ -w "$TOVINIX_RESULTS" ] && echo "job-results: writable"
[ "$status" = hang ] && exec sleep 1000
exit "$status"
