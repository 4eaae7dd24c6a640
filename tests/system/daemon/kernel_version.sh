# The kernel-version rule on the guest's replaced /proc/version (a 2.6.32 kernel).
. "$(dirname "$0")/lib.sh"

fresh_state
check "/proc/version is the replaced one" grep -q '^Linux version 2\.6\.32-5-amd64 ' /proc/version
got=$("$TOVINIX_BUILD/tests/system/daemon/daemon_kernel_version_probe")
check "2.6.32-5-amd64 reads as 2 6 32 with one zero byte (got $got)" [ "$got" = "2 6 32 1" ]
check "the daemon starts on it" start_foreground /tmp/out.kernel -p 1
stop_foreground

finish
