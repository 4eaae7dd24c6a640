# In the guest: the serial controller simulator on a pty linked as /dev/ttyS3 answers frames
# only at its baud rate, frames bytes across reads, sends on command and removes its link.
set -eu
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
cd "$work"
port=/dev/ttyS3

mkfifo cmd
serial-sim --baud 19200 --link $port --log sim.log <cmd &
sim=$!
exec 3>cmd
echo "on 0a0141 reply 0a0141" >&3
pts=$(wait_line sim.log '^started /dev/pts/[0-9]+$' | cut -d' ' -f2)
[ "$(readlink $port)" = "$pts" ] || fail "$port does not point to $pts"

# reply_of HEXBYTES...: writes the bytes (one write each) and prints the 3-byte answer.
reply_of() {
    local chunk
    for chunk in "$@"; do printf "$chunk" >&4; done
    timeout 5 head -c "${answer_size:-3}" <&4 | od -An -tx1 | tr -d ' \n'
}
exec 4<>$port
stty -F $port 9600 raw -echo
printf '\x0a\x01\x41' >&4
wait_line sim.log '^unanswered at baud 9600$' >/dev/null
# (bash's printf may write the bytes in more than one piece)
[ "$(sed -n 's/^received //p' sim.log | tr -d '\n')" = 0a0141 ] || { cat sim.log; fail "received bytes not logged"; }

stty -F $port 19200 raw -echo
[ "$(reply_of '\x0a\x01\x41')" = 0a0141 ] || fail "no answer at 19200 baud"
[ "$(reply_of '\x55\x0a' '\x01' '\x41')" = 0a0141 ] || fail "no answer to a frame split over writes"

# The line survives the host closing and reopening its end.
exec 4>&-
exec 4<>$port
echo "wait-input 0a0239 5000" >&3
echo "send 0a023904" >&3
[ "$(answer_size=4 reply_of '\x0a\x02\x39\x02')" = 0a023904 ] || fail "scripted send after wait-input missing"
grep -qx 'sent 0a023904' sim.log || fail "the send was not logged"
exec 4>&-

echo quit >&3
exec 3>&-
wait "$sim" || fail "serial-sim ended with status $?"
[ ! -L $port ] || fail "$port left behind"
echo "PASS: serial controller simulator"
