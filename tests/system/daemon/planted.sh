# Another user plants a directory at the PID file's path, with a file in it so that nobody can
# remove it: one daemon still runs at a time, and -k still finds and stops it.
. "$(dirname "$0")/lib.sh"

fresh_state
check "another user plants a directory at the PID file" as_other_user mkdir "$PID_FILE"
as_other_user touch "$PID_FILE/keep"
"$TOVINIX"
check "the first start detaches with 0" [ $? -eq 0 ]
check "the first daemon reaches its scan loop" wait_until log_has 'Loop in endless scan'
first=$(daemon_pids)
check "one daemon runs" one_daemon
check "the PID file failure is logged at the default mask" \
    log_has "<Main> Open /tmp/TouchPID failed, maybe /data/ is not writable\.\$"

"$TOVINIX"
check "the second start sees the first" wait_until log_has "<Main> Another daemon pid\($first\) is running\$"
gives_way() { [ "$(count_lines 'Loop in endless scan' "$(the_log)")" -eq 1 ] && one_daemon; }
second_gone() { [ "$(daemon_pids)" = "$first" ]; }
check "the second start ends" wait_until second_gone
check "still one daemon, the first" gives_way

out=$("$TOVINIX" -k -p 1; echo "status $?")
check "-k exits 0" [ "${out##*status }" = 0 ]
check "-k says what it killed" grep -Eq "<Main> Daemon pid\($first\) was killed\. \$" <<<"$out"
check "-k: no daemon is left" wait_until gone "$first"
check "the planted directory is left to its owner" [ -e "$PID_FILE/keep" ]

finish
