// What every benchmark shares: a monotonic clock, medians, readable figures and the result rows
// that scripts/bench.sh gathers into its one table.
//
// A row is one line on stdout: "ROW", then work, ours, peer or floor, ratio, goal and met, separated
// by tabs. Each ratio is ours over its peer, both measured in the same run on the same input. A row
// of information has no goal: "-" in both of the last columns, so that every "NO" is a real miss.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

template <typename Work>
double TimeSeconds(Work&& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return SecondsSince(start);
}

inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline std::string Format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "812 ns", "45.3 us", "1.27 ms", "2.41 s": three significant figures or so.
inline std::string FormatSeconds(double seconds)
{
    const double magnitude = seconds < 0 ? -seconds : seconds;
    if (magnitude < 1e-6) return Format("%.0f ns", seconds * 1e9);
    if (magnitude < 1e-3) return Format(magnitude < 1e-5 ? "%.2f us" : "%.1f us", seconds * 1e6);
    if (magnitude < 1) return Format(magnitude < 1e-2 ? "%.2f ms" : "%.1f ms", seconds * 1e3);
    return Format("%.2f s", seconds);
}

inline std::string FormatKibibytes(long kibibytes) { return Format("%.0f KiB", static_cast<double>(kibibytes)); }

inline std::string FormatRatio(double ratio) { return Format("%.2fx", ratio); }

inline void PrintRow(const std::string& work, const std::string& ours, const std::string& peer, const std::string& ratio,
                     const std::string& goal, bool met)
{
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", work.c_str(), ours.c_str(), peer.c_str(), ratio.c_str(), goal.c_str(),
                met ? "yes" : "NO");
    std::fflush(stdout);
}

// A time row: ours over the peer, met when the ratio is at most maxRatio (below it when strictly).
inline void PrintTimeRow(const std::string& work, double ours, const std::string& peerName, double peer, double maxRatio,
                         const std::string& goal, bool strictly = false)
{
    const double ratio = ours / peer;
    const bool met = strictly ? ratio < maxRatio : ratio <= maxRatio;
    // Three decimals where two would show the goal's own figure on the other side of it.
    std::string ratioText = FormatRatio(ratio);
    if (ratioText == FormatRatio(maxRatio)) ratioText = Format("%.3fx", ratio);
    PrintRow(work, FormatSeconds(ours), peerName + ": " + FormatSeconds(peer), ratioText, goal, met);
}

// A time row for information: ours over the peer, with no goal to meet.
inline void PrintTimeInfoRow(const std::string& work, double ours, const std::string& peerName, double peer)
{
    std::printf("ROW\t%s\t%s\t%s: %s\t%s\t-\t-\n", work.c_str(), FormatSeconds(ours).c_str(), peerName.c_str(),
                FormatSeconds(peer).c_str(), FormatRatio(ours / peer).c_str());
    std::fflush(stdout);
}

// Keeps a computed value alive so that the optimiser cannot drop the work that made it.
inline void KeepAlive(size_t value)
{
    static volatile size_t sink;
    sink = sink + value;
}

}  // namespace bench
