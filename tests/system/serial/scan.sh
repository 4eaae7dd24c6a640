# The default scan over /dev/ttyS0..9 (in the guest only the simulators' links exist): one
# serial controller per cycle; a port that a device serves is skipped, the next one is found.
. "$(dirname "$0")/lib.sh"

write_ini 2 "BaudRate 19200"
serial_start firmware 19200 /dev/ttyS3 "$R/serial3.log"
exec 8>&9
serial_start firmware 19200 /dev/ttyS1 "$R/serial1.log"
start_daemon

wait_log "Found a RS232 device at port [/dev/ttyS1]"
wait_log "Found a RS232 device at port [/dev/ttyS3]" 1 60
expect_order "Found a RS232 device at port [/dev/ttyS1]" "----  Scan RS232 Path [/dev/ttyS1]  ----" \
    "RS232 Portpath [/dev/ttyS1] is already created" "----  Scan RS232 Path [/dev/ttyS3]  ----" \
    "Found a RS232 device at port [/dev/ttyS3]"
# The cycle that added ttyS1 tried no further port.
first=$(log_line_after 0 "Found a RS232 device at port [/dev/ttyS1]")
next=$(log_line_after "$first" "----  Scan RS232 Path [/dev/ttyS1]  ----")
between=$(awk -v a="$first" -v b="$next" 'NR > a && NR < b && /Scan RS232 Path \[\/dev\/ttyS3\]/' "$DAEMON_LOG" | wc -l)
expect_eq "ports tried after the first find in its cycle" 0 "$between"
for absent in /dev/ttyS0 /dev/ttyS2; do
    expect_eq "scans of the absent $absent" 0 "$(count_log "Scan RS232 Path [$absent]")"
done
wait_log "Add device [/dev/ttyS3], current device amount = 2"
kill -0 "$DAEMON_PID" || fail "the daemon ended"
stop_daemon
echo "PASS serial scan"
