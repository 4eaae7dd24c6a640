#!/bin/sh
# Draw test latency on a private Xvfb: run.sh BUILD_DIR [benchmark options]
set -eu
build=${1:?usage: run.sh BUILD_DIR}
shift
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$build/bench/draw/bench_draw_latency" "$@"
