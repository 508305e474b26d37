// The number a score line denotes, by which the rating table ranks records
// and by which a score line is told from a name line.
#pragma once

#include <string_view>

namespace dotrun {

// The number a score text denotes, blanks (spaces and tabs) around it
// ignored: an optional sign and at least one digit. A number outside
// -32768..32767 is clamped to that range. A text that is empty or not an
// integer gives kUnrankedScore, so it ranks below every number.
int scoreValue(std::string_view scoreText);

inline constexpr int kUnrankedScore = -2147483647 - 1;  // INT_MIN

}  // namespace dotrun
