# shellcheck shell=bash
# The statistics of the start-up benchmarks (scripts/bench.sh under wine64, bench/startup32.sh in
# the 32-bit VM). Sourced.

# median VALUE...: the middle value, or the mean of the two middle ones.
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# paired_ratios OURS_NAME FLOOR_NAME: each round's ours over its floor, from two arrays of the same
# length named by the arguments. The two ran back to back in one round, so a ratio of one round
# moves less with the load of a shared machine than a ratio of medians taken over all rounds.
paired_ratios() {
  local -n ours_ref=$1 floor_ref=$2
  local i
  for ((i = 0; i < ${#ours_ref[@]}; i++)); do
    awk -v a="${ours_ref[i]}" -v b="${floor_ref[i]}" 'BEGIN {printf "%.6f\n", a / b}'
  done
}

# quartile Q VALUE...: the value a quarter (Q=1) or three quarters (Q=3) of the way up the sorted
# values, by nearest rank.
quartile() {
  local q=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v q="$q" '{v[NR] = $1} END {r = int((NR * q + 3) / 4); if (r < 1) r = 1; print v[r]}'
}

# startup_row WORK FLOOR_NAME GOAL_RATIO OURS_NAME FLOOR_NAME_OF_ARRAY: one table row (tab-separated,
# without "ROW") for start-up times in microseconds: the medians, and the median of the paired
# ratios beside the ratio of the medians; the goal is on the paired ratio. The middle half of the
# rounds' ratios is printed with it: one start under Wine varies by several per cent, so a figure
# within that spread of its goal is no verdict either way.
startup_row() {
  local work=$1 floor_name=$2 goal=$3 ours_array=$4 floor_array=$5
  local -n ours_values=$ours_array floor_values=$floor_array
  local ours_median floor_median paired ratios
  ours_median=$(median "${ours_values[@]}")
  floor_median=$(median "${floor_values[@]}")
  mapfile -t ratios < <(paired_ratios "$ours_array" "$floor_array")
  paired=$(median "${ratios[@]}")
  awk -v work="$work" -v floor_name="$floor_name" -v a="$ours_median" -v b="$floor_median" -v p="$paired" -v goal="$goal" \
    -v low="$(quartile 1 "${ratios[@]}")" -v high="$(quartile 3 "${ratios[@]}")" 'BEGIN {
    t = sprintf("%.2fx", p); if (t == sprintf("%.2fx", goal)) t = sprintf("%.3fx", p)
    printf "%s\t%.0f ms\t%s: %.0f ms\tpaired %s (half the rounds %.2fx to %.2fx; of the medians %.2fx)\t<= %.2fx\t%s\n",
      work, a / 1000, floor_name, b / 1000, t, low, high, a / b, goal, (p <= goal) ? "yes" : "NO"
  }'
}
