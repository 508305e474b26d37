/*
 * Ranks a score text in a single pass over its trimmed characters, without allocating or throwing.
 */
#include "ScoreValue.h"

#include <cstddef>

namespace dotrun {

int scoreValue(std::string_view scoreText)
{
    std::size_t begin = 0;
    std::size_t end = scoreText.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (begin < end && blank(scoreText[begin]))
        ++begin;
    while (end > begin && blank(scoreText[end - 1]))
        --end;

    bool negative = false;
    if (begin < end && (scoreText[begin] == '-' || scoreText[begin] == '+')) {
        negative = scoreText[begin] == '-';
        ++begin;
    }
    // A blank text and a lone sign both end here; "- 5" fails below, at its inner blank.
    if (begin == end)
        return kUnrankedScore;

    // Grows to 327689 at most, so a 32-bit long suffices; later characters are still checked, so
    // "99999x" stays unranked.
    long magnitude = 0;
    for (std::size_t k = begin; k < end; ++k) {
        const char c = scoreText[k];
        if (c < '0' || c > '9')
            return kUnrankedScore;
        // Anything past 32768 clamps the same way; stop growing there.
        if (magnitude <= 32768)
            magnitude = magnitude * 10 + (c - '0');
    }
    if (negative)
        return magnitude > 32768 ? -32768 : static_cast<int>(-magnitude);
    return magnitude > 32767 ? 32767 : static_cast<int>(magnitude);
}

}  // namespace dotrun
