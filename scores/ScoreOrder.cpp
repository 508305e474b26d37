#include "ScoreOrder.h"

#include <algorithm>
#include <utility>

namespace dotrun {

int scoreValue(const std::string &scoreText)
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
    if (begin == end)
        return kUnrankedScore;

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

std::vector<std::size_t> exchangeSortOrder(std::vector<int> values)
{
    const std::size_t n = values.size();
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k)
        order[k] = k;
    int *value = values.data();
    std::size_t *index = order.data();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Entry i lives in locals while j runs; a swap exchanges them with j.
        int vi = value[i];
        std::size_t ii = index[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            if (vi > value[j]) {
                std::swap(vi, value[j]);
                std::swap(ii, index[j]);
            }
        }
        value[i] = vi;
        index[i] = ii;
    }
    return order;
}

void sortScores(std::vector<ScoreRecord> &records)
{
    if (records.size() < 2)
        return;  // nothing is compared, nothing converted
    std::vector<int> values;
    values.reserve(records.size());
    for (const ScoreRecord &r : records)
        values.push_back(scoreValue(r.score));
    std::vector<std::size_t> order;
    if (records.size() <= kExchangeSortLimit) {
        order = exchangeSortOrder(std::move(values));
    } else {
        // The exchange sort's n(n-1)/2 comparisons would keep the window
        // from opening for minutes on such a file.
        order.resize(records.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(),
                         [&values](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    }

    std::vector<ScoreRecord> sorted;
    sorted.reserve(records.size());
    for (std::size_t k : order)
        sorted.push_back(std::move(records[k]));
    records = std::move(sorted);
}

}  // namespace dotrun
