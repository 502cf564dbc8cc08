// Side-by-side timing of picta and a peer: each round runs every row's picta work and then the
// peer's, so that a load on the machine falls on both; the table gives the medians.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct PeerRow {
  std::string name;
  std::string peer;  // what the peer runs, shown in the table
  // Each returns the milliseconds of one run, or a negative number when the run failed.
  std::function<double()> picta;
  std::function<double()> other;
  std::vector<double> pictaMs;
  std::vector<double> otherMs;
  std::string note;  // set by the caller after the rounds, e.g. the error of both results
};

template <class Work>
double Milliseconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = work();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return ok ? spent.count() : -1.0;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return -1.0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// One untimed round first, so that neither side pays for first use (page faults of a fresh
// heap, thread start-up, lazily loaded code) in the figures; a failed run is left out.
inline void RunInterleaved(std::vector<PeerRow>& rows, int rounds) {
  for (int round = 0; round <= rounds; ++round) {
    for (PeerRow& row : rows) {
      const double mine = row.picta();
      const double theirs = row.other ? row.other() : -1.0;
      if (round == 0) continue;
      if (mine >= 0) row.pictaMs.push_back(mine);
      if (theirs >= 0) row.otherMs.push_back(theirs);
    }
    if (round > 0) std::fprintf(stderr, "round %d of %d done\n", round, rounds);
  }
}

inline void PrintPeerTable(const std::vector<PeerRow>& rows, const std::string& heading,
                           const char* noteTitle) {
  std::printf("\n%s\n\n| row | picta ms | peer | peer ms | picta / peer |%s\n", heading.c_str(),
              noteTitle != nullptr ? (std::string(" ") + noteTitle + " |").c_str() : "");
  std::printf("|---|---:|---|---:|---:|%s\n", noteTitle != nullptr ? "---|" : "");
  const auto cell = [](double ms) {
    char text[32];
    std::snprintf(text, sizeof text, ms < 0 ? "-" : "%.1f", ms);
    return std::string(text);
  };
  for (const PeerRow& row : rows) {
    const double mine = Median(row.pictaMs), theirs = Median(row.otherMs);
    char ratio[32] = "-";
    if (mine >= 0 && theirs > 0) std::snprintf(ratio, sizeof ratio, "%.2f", mine / theirs);
    std::printf("| %s | %s | %s | %s | %s |", row.name.c_str(), cell(mine).c_str(),
                row.peer.c_str(), cell(theirs).c_str(), ratio);
    if (noteTitle != nullptr) std::printf(" %s |", row.note.c_str());
    std::printf("\n");
  }
}

}  // namespace bench
