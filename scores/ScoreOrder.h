// Ranking of score texts for the rating table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ScoreFile.h"
#include "ScoreValue.h"

namespace dotrun {

// Sorts the records by score, lowest first, with the rating table's exchange
// sort: for i from 0 to n-2 and j from i+1 to n-1, entries i and j swap when
// value(i) > value(j); equal values never swap. Each record's value is
// computed once (the value of a text never changes, so the order is the same
// as converting at every comparison), and the sort moves indices, placing the
// records once at the end.
// Above kExchangeSortLimit records (more than the table's 16-bit count holds;
// no run of the game writes such a file) a stable sort on the same values
// takes its place: the same ascending order, equal scores in file order.
inline constexpr std::size_t kExchangeSortLimit = 32767;
void sortScores(std::vector<ScoreRecord> &records);
void sortScores(ScoreTable &table);

// The same sort on the values alone: returns the permutation, entry k being
// the original index of the record that ends up at position k. Eight passes
// run side by side in one sweep, each step a branch-free compare and swap of
// one word (value rank and index), so the processor overlaps them.
// lanes picks the vector width: the widest the processor has, or the four
// lanes every processor has (so tests reach both).
// One is the plain sort, one comparison a step, as a reference.
enum class SortLanes { Widest, Four, One };
std::vector<std::size_t> exchangeSortOrder(std::vector<int> values, SortLanes lanes = SortLanes::Widest);

}  // namespace dotrun
