# Touch reports of every USB form through the real hidraw node: report 1, the two-contact form
# of report 4 on a series-11 controller, and parallel reports 6 with their frame rules.
. "$(dirname "$0")/lib.sh"

write_protocol_ini
plug_controller "$RDESC_1346" type=NWP model=NWP590F version=V2
start_daemon
wait_log "Support Mouse Report. Resolution shift = 0"
wait_log "Support MTouch Report. Resolution shift = -1"
wait_log "Support Parallel Report. Resolution shift = -1"
wait_log "AllocateSeries: SERIES_GLM_5910_K338NQ"
wait_log "Entering DevRxLoop"

slot() { printf '%02x%02x%02x%02x%02x%02x00000000' "$1" "$2" $(($3 & 255)) $(($3 >> 8)) $(($4 & 255)) $(($4 >> 8)); }
sim 1 "input 010510002000"
sim 1 "input 040100000210002000000000033000400002"
sim 1 "input $(pad "0607$(slot 1 0 1 1)" 52)"  # more contacts than SupportPoints 5
sim 1 "input $(pad "0603$(slot 1 0 1000 2000)$(slot 1 1 1500 500)$(slot 0 2 4000 100)" 52)"
wait_log "0x06: ID=2, X=4000, Y=100, State=0"
for line in "0x01: ID=1, X=16, Y=32, State=1" "0x04 specail: ID=2, X=16, Y=32, State=1" \
    "0x04 specail: ID=3, X=48, Y=64, State=0" "NumsofContacts mismatch, skip packet" \
    "0x06: ID=0, X=1000, Y=2000, State=1" "0x06: ID=1, X=1500, Y=500, State=1"; do
    expect_eq "'$line'" 1 "$(count_log "$line")"
done
expect_eq "slots after the frame" 3 "$(count_log "0x06: ID=")"
echo "PASS reports"
