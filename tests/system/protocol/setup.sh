# A controller's set-up as the simulator sees it: the exact commands in order, the controller
# line and the series, then a touch report decoded with the descriptor's resolution shift.
# Arguments: 235 (reports 2, 3 and 5) or 23 (no report 5); the zero bytes expected in front of
# every command ("" or 00); "skipname" when the kernel is too old to be asked the product name.
. "$(dirname "$0")/lib.sh"

kind=$1
z=${2:-}
write_protocol_ini
if [ "$kind" = 235 ]; then rdesc=$RDESC_235; else rdesc=$RDESC_23; fi
plug_controller "$rdesc" type=PCAP3150 model=PCAP-X version=V1.2.3.4567 iap=0000 rclk=8209
start_daemon
[ "${3:-}" = skipname ] && wait_log "Kernel version is 2.6.28 downwards. Skip getting product name."
wait_log "Support Digitizer Report. Resolution shift = 1"
wait_log "Support Vendor Report"
wait_log "Type:PCAP3150, Model:PCAP-X , Version:V1.2.3.4567, IAP:1"
wait_log "AllocateSeries: SERIES_PCAP_3150"
queries="${z}030239020000 ${z}030144000000 ${z}030145000000 ${z}030146000000"
if [ "$kind" = 235 ]; then
    # shellcheck disable=SC2086
    expect_outputs "${z}050200000000" $queries "${z}050200000000"
else
    # shellcheck disable=SC2086
    expect_outputs "${z}030434070209" $queries "${z}03043507ff00" "${z}030434070209"
    expect_eq "set feature" 0 "$(count_log "Support Set Feature")"
fi
wait_log "Entering DevRxLoop"
sim 1 "input 0201a00fe803"
wait_log "0x02: ID=0, X=2000, Y=500, State=1"
echo "PASS setup $*"
