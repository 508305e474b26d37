// Ranking of score texts for the rating table.
#pragma once

#include <string>
#include <vector>

#include "ScoreFile.h"

namespace dotrun {

// The number a score text denotes, blanks around it ignored.
int scoreValue(const std::string &scoreText);

// Sorts the records by score, lowest first, with the rating table's exchange
// sort: for i < j, entries i and j swap when value(i) > value(j); equal values
// never swap.
void sortScores(std::vector<ScoreRecord> &records);

}  // namespace dotrun
