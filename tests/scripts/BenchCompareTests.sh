#!/usr/bin/env bash
# scripts/bench-compare against stand-ins: cmake does nothing (or fails, where a case asks it to),
# and each side's "benchmark" is a small script that writes Google Benchmark's JSON output as the real
# ones do. What is checked is the script's own part: where the launches run, what it compares, what
# it says and returns when there is nothing to compare or a build fails, that an interrupt ends it
# and that a terminated launch does not. Needs git (the commit is named in this checkout), python3,
# setsid, Xvfb and xauth.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/mup-bench-compare-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# cmake: configuring and building are done already, but for the step named by $FAIL_STEP
# ("configure <build folder>" or "build <build folder>"), which fails.
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
step=configure
[ "$1" = --build ] && step="build $2"
while [ $# -gt 0 ]; do
    [ "$1" = -B ] && step="configure $2"
    shift
done
if [ "$step" = "${FAIL_STEP:-}" ]; then
    echo "cmake: $step failed" >&2
    exit 1
fi
exit 0
CMAKE
chmod +x "$work/bin/cmake"

# A benchmark of the given kind, in the build folder where bench-compare looks for it; each launch
# adds a line to $work/launches:
#   windows     a row of figures on an X display, skipped with the real benchmarks' error without one
#   nothing     no row at all (a filter that matches nothing)
#   skipped     every row skipped with an error of its own
#   aggregates  a row reported only as aggregates (ReportAggregatesOnly): its median 2, its mean 3
#   repeated    a row's repetitions (2 each) and its aggregates beside them, their median 9
#   interrupt-group   Ctrl+C as the terminal sends it: SIGINT to the whole process group
#   interrupt-script  SIGINT to bench-compare alone (the group's leader), then a normal end
#   interrupt-self    the benchmark ends by SIGINT, no other process signalled
#   terminate-launch  SIGTERM to the scripts/with-displays that launched it, then a normal end
place_benchmark() { # <build folder> <kind>
    mkdir -p "$1/bench/stand_in"
    cat >"$1/bench/stand_in/stand_in_bench" <<BENCH
#!/usr/bin/env bash
kind="$2"
echo "\$kind" >>"$work/launches"
out=""
for option in "\$@"; do
    case "\$option" in --benchmark_out=*) out="\${option#--benchmark_out=}" ;; esac
done
row='{"name": "Idle", "run_name": "Idle", "run_type": "iteration", "iterations": 1, "real_time": 2.0, "cpu_time": 1.0, "time_unit": "ms", "cpu_percent": 0.5}'
skip() { echo "{\"benchmarks\": [{\"name\": \"Idle\", \"run_name\": \"Idle\", \"run_type\": \"iteration\", \"error_occurred\": true, \"error_message\": \"\$1\"}]}"; }
repetition() { echo "{\"name\": \"Study\", \"run_name\": \"Study\", \"run_type\": \"iteration\", \"repetitions\": 3, \"repetition_index\": \$1, \"iterations\": 1, \"real_time\": 2.0, \"cpu_time\": 2.0, \"time_unit\": \"ms\"}"; }
aggregate() { echo "{\"name\": \"Study_\$1\", \"run_name\": \"Study\", \"run_type\": \"aggregate\", \"repetitions\": 3, \"aggregate_name\": \"\$1\", \"aggregate_unit\": \"time\", \"iterations\": 3, \"real_time\": \$2, \"cpu_time\": \$2, \"time_unit\": \"ms\"}"; }
group="\$(cut -d ' ' -f 5 /proc/\$\$/stat)"
case "\$kind" in
    windows)
        if [ -n "\${DISPLAY:-}" ]; then
            echo "{\"benchmarks\": [\$row]}" >"\$out"
        else
            skip "no X display: run the benchmark under scripts/with-displays" >"\$out"
        fi
        ;;
    nothing) echo '{"benchmarks": []}' >"\$out" ;;
    skipped) skip "the stand-in skipped every row" >"\$out" ;;
    aggregates) echo "{\"benchmarks\": [\$(aggregate mean 3.0), \$(aggregate median 2.0), \$(aggregate stddev 1.0), \$(aggregate p95 4.0)]}" >"\$out" ;;
    repeated) echo "{\"benchmarks\": [\$(repetition 0), \$(repetition 1), \$(repetition 2), \$(aggregate mean 9.0), \$(aggregate median 9.0)]}" >"\$out" ;;
    interrupt-group) kill -INT -- "-\$group"; sleep 1 ;;
    interrupt-script) kill -INT "\$group" ;;
    interrupt-self) kill -INT \$\$ ;;
    terminate-launch) kill -TERM \$PPID ;;
esac
exit 0
BENCH
    chmod +x "$1/bench/stand_in/stand_in_bench"
}

# Runs bench-compare with both sides' benchmarks of the given kinds (and the commit's applications,
# for --programs, which do nothing), without a display of the caller's, in a session of its own (so
# that a signal to its process group reaches nothing of the caller's) and with a temporary folder of
# its own ($work/tmp); its output goes to $work/out and its status to $status. The cmake step named
# by $FAIL_STEP, if any, fails.
compare() { # <old kind> <new kind> [--programs] [--rounds N]
    local old="$1" new="$2" program
    shift 2
    rm -rf "$work/scratch" "$work/build" "$work/tmp" "$work/launches"
    mkdir -p "$work/scratch" "$work/tmp"
    git -C "$root" rev-parse HEAD >"$work/scratch/revision"
    mkdir -p "$work/scratch/source/build/source"
    for program in "MUP Chords" "MUP Theme Editor"; do
        printf '#!/usr/bin/env bash\nexit 0\n' >"$work/scratch/source/build/source/$program"
        chmod +x "$work/scratch/source/build/source/$program"
    done
    place_benchmark "$work/scratch/source/build" "$old"
    place_benchmark "$work/build" "$new"
    status=0
    setsid -w env -u DISPLAY PATH="$work/bin:$PATH" TMPDIR="$work/tmp" MUP_SCRATCH_DIR="$work/scratch" \
        MUP_BUILD_DIR="$work/build" FAIL_STEP="${FAIL_STEP:-}" "$root/scripts/bench-compare" "$@" HEAD stand_in_bench \
        >"$work/out" 2>&1 || status=$?
}

# Benchmarks that open windows get a display, so both sides have figures to compare.
compare windows windows --rounds 2
[ "$status" -eq 0 ] || fail "benchmarks that open windows: status $status"
grep -q "new/old 1.000" "$work/out" || fail "benchmarks that open windows: no ratio in the summary"
grep -q "no X display" "$work/out" && fail "benchmarks that open windows ran without a display"

# Nothing to compare, in one round or several: a non-zero status and the benchmark's own message.
for rounds in 1 3; do
    compare skipped skipped --rounds "$rounds"
    [ "$status" -ne 0 ] || fail "every row skipped, $rounds round(s): status 0"
    grep -q "the stand-in skipped every row" "$work/out" || fail "every row skipped, $rounds round(s): the benchmark's message is not shown"
    grep -q "nothing to compare" "$work/out" || fail "every row skipped, $rounds round(s): not told"

    compare nothing nothing --rounds "$rounds"
    [ "$status" -ne 0 ] || fail "no row at all, $rounds round(s): status 0"
    grep -q "nothing to compare" "$work/out" || fail "no row at all, $rounds round(s): not told"
done

# One side without figures is no comparison either.
compare skipped windows --rounds 2
[ "$status" -ne 0 ] || fail "the commit's side gave no figure: status 0"
grep -q "no figure from old" "$work/out" || fail "the commit's side gave no figure: not told which"
compare windows nothing --rounds 2
[ "$status" -ne 0 ] || fail "the working tree's side gave no figure: status 0"
grep -q "no figure from new" "$work/out" || fail "the working tree's side gave no figure: not told which"

# Rows reported only as aggregates are compared by their median; a row with repetitions keeps
# using those, whatever its aggregates say.
compare aggregates aggregates --rounds 1
[ "$status" -eq 0 ] || fail "aggregates only, one round: status $status"
grep -q "nothing to compare" "$work/out" && fail "aggregates only, one round: nothing to compare"
compare aggregates aggregates --rounds 2
[ "$status" -eq 0 ] || fail "aggregates only: status $status"
grep -q "^Study (old and new: the median of each launch's repetitions)$" "$work/out" ||
    fail "aggregates only: the summary does not say that the medians are compared"
grep -Eq "real_time \(ms\) +old 2 \[2-2\] +new 2 \[2-2\] +new/old 1.000" "$work/out" ||
    fail "aggregates only: not compared by the median"
compare repeated aggregates --rounds 2
[ "$status" -eq 0 ] || fail "repetitions against aggregates only: status $status"
grep -q "^Study (new: the median of each launch's repetitions)$" "$work/out" ||
    fail "repetitions against aggregates only: the summary does not say which side's medians"
grep -Eq "real_time \(ms\) +old 2 \[2-2\] +new 2 \[2-2\]" "$work/out" ||
    fail "repetitions against aggregates only: not compared by the repetitions and the median"

# An interrupt, however it arrives, ends the run at once with status 130: no further launch, no
# summary, and the virtual displays and their folder gone.
for how in group script self; do
    compare "interrupt-$how" windows --rounds 2
    [ "$status" -eq 130 ] || fail "interrupt ($how): status $status"
    launched="$(wc -l <"$work/launches")"
    [ "$launched" -eq 1 ] || fail "interrupt ($how): $launched launches"
    grep -q "summary" "$work/out" && fail "interrupt ($how): a summary followed"
    [ -z "$(ls -A "$work/tmp")" ] || fail "interrupt ($how): left $(ls "$work/tmp") behind"
done

# A launch ended by SIGTERM (a time limit, a shutdown) is that launch failing, not Ctrl+C: the
# other launches go on, and the status says that one failed.
compare terminate-launch windows --rounds 2
[ "$status" -ne 0 ] && [ "$status" -ne 130 ] || fail "a terminated launch: status $status"
grep -q "interrupted" "$work/out" && fail "a terminated launch: called an interrupt"
grep -q "ended with status 143" "$work/out" || fail "a terminated launch: not told"
launched="$(wc -l <"$work/launches")"
[ "$launched" -eq 4 ] || fail "a terminated launch: $launched launches"
[ -z "$(ls -A "$work/tmp")" ] || fail "a terminated launch: left $(ls "$work/tmp") behind"

# A configure or build that fails, of either side, ends the run with a non-zero status before any
# launch: a benchmark that an earlier build left behind is neither run nor compared.
failing_builds=(
    "build build --rounds 2"
    "configure build --rounds 2"
    "build scratch/source/build --rounds 2"
    "configure scratch/source/build --rounds 2"
    "build scratch/source/build --programs --rounds 2"
    "configure scratch/source/build --programs --rounds 2"
)
for row in "${failing_builds[@]}"; do
    read -r step folder options <<<"$row"
    FAIL_STEP="$step $work/$folder" compare windows windows $options
    what="$step of $folder fails ($options)"
    [ "$status" -ne 0 ] || fail "$what: status 0"
    [ ! -s "$work/launches" ] || fail "$what: $(wc -l <"$work/launches") launches"
    grep -q "^===" "$work/out" && fail "$what: a launch or a comparison was printed"
    [ -z "$(ls -A "$work/tmp")" ] || fail "$what: left $(ls "$work/tmp") behind"
done

if [ "$failures" -ne 0 ]; then
    echo "--- the last run's output:" >&2
    cat "$work/out" >&2
    exit 1
fi
echo "bench-compare: all cases passed"
