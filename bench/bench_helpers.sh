# Shell helpers shared by the benchmark scripts; sourced, not run.

# Waits up to $2 seconds for the extended regular expression $1 in file $3.
wait_for_line() {
  local deadline=$((SECONDS + $2))
  until grep -Eq "$1" "$3" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.02
  done
}
# The median of the numbers on standard input, one per line.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Resident memory of process $1 in MB of 2^20.
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
