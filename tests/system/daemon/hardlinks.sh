# Another user hard-links files of root's to the PID file's and the log file's paths (the kernel
# lets them where fs.protected_hardlinks is 0): the daemon never writes through such a link.
. "$(dirname "$0")/lib.sh"

fresh_state
echo 0 >/proc/sys/fs/protected_hardlinks
for name in pid log; do
    printf 'root secret %s\n' "$name" >"/tmp/victim-$name"
    chmod 600 "/tmp/victim-$name"
done
planted=$(log_name)
check "another user links root's file at the PID file" as_other_user ln /tmp/victim-pid "$PID_FILE"
check "another user links root's file at the log file" as_other_user ln /tmp/victim-log "$planted"
start_foreground /tmp/out.links -p 2
check "the daemon runs" alive "$FG_PID"
check "the PID file link's target is untouched" [ "$(cat /tmp/victim-pid)" = "root secret pid" ]
check "the log file link's target is untouched" [ "$(cat /tmp/victim-log)" = "root secret log" ]
check "the PID file became a file of its own" [ "$(links_of "$PID_FILE")" = 1 ]
check "the PID file names the daemon" pid_file_names "$FG_PID"
if [ "$(log_name)" = "$planted" ]; then
    check "the log file became a file of its own" [ "$(links_of "$planted")" = 1 ]
    check "the log lines reach it" has_line 'Loop in endless scan' "$planted"
fi
stop_foreground
echo 1 >/proc/sys/fs/protected_hardlinks

finish
