#include "ScoreOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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

namespace {

constexpr std::size_t kBlock = 32;

// Whether any of the kBlock values at p is below v. No early exit, so the
// loop compiles to a few vector compares and one test.
inline bool anyBelow(const std::int32_t *p, std::int32_t v)
{
    std::int32_t below = 0;
    for (std::size_t k = 0; k < kBlock; ++k)
        below |= p[k] < v ? 1 : 0;
    return below != 0;
}

}  // namespace

std::vector<std::size_t> exchangeSortOrder(std::vector<int> values)
{
    const std::size_t n = values.size();
    std::vector<std::uint32_t> index(n);
    for (std::size_t k = 0; k < n; ++k)
        index[k] = static_cast<std::uint32_t>(k);
    std::int32_t *value = values.data();
    std::uint32_t *idx = index.data();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Entry i lives in locals while j runs; a swap exchanges them with j.
        std::int32_t vi = value[i];
        std::uint32_t ii = idx[i];
        std::size_t j = i + 1;
        while (j < n) {
            // Whole blocks without a smaller value change nothing.
            while (j + kBlock <= n && !anyBelow(value + j, vi))
                j += kBlock;
            const std::size_t end = std::min(j + kBlock, n);
            for (; j < end; ++j) {
                if (vi > value[j]) {
                    std::swap(vi, value[j]);
                    std::swap(ii, idx[j]);
                }
            }
        }
        value[i] = vi;
        idx[i] = ii;
    }
    return std::vector<std::size_t>(index.begin(), index.end());
}

namespace {

std::vector<std::size_t> sortOrder(std::vector<int> values)
{
    if (values.size() <= kExchangeSortLimit)
        return exchangeSortOrder(std::move(values));
    // The exchange sort's n(n-1)/2 comparisons would keep the window from
    // opening for minutes on such a file.
    std::vector<std::size_t> order(values.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&values](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    return order;
}

}  // namespace

void sortScores(std::vector<ScoreRecord> &records)
{
    if (records.size() < 2)
        return;  // nothing is compared, nothing converted
    std::vector<int> values;
    values.reserve(records.size());
    for (const ScoreRecord &r : records)
        values.push_back(scoreValue(r.score));
    const std::vector<std::size_t> order = sortOrder(std::move(values));
    std::vector<ScoreRecord> sorted;
    sorted.reserve(records.size());
    for (std::size_t k : order)
        sorted.push_back(std::move(records[k]));
    records = std::move(sorted);
}

void sortScores(ScoreTable &table)
{
    if (table.size() < 2)
        return;
    std::vector<int> values;
    values.reserve(table.size());
    // The Windows-1251 bytes of a number are its ASCII digits and signs.
    for (std::size_t k = 0; k < table.size(); ++k)
        values.push_back(scoreValue(table.scoreBytes(k)));
    table.reorder(sortOrder(std::move(values)));
}

}  // namespace dotrun
