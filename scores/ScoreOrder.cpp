#include "ScoreOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace dotrun {

namespace {

// The exchange sort as written, one comparison a step, for what the fast
// path below does not take.
std::vector<std::size_t> plainExchangeSort(std::vector<int> value)
{
    const std::size_t n = value.size();
    std::vector<std::size_t> index(n);
    for (std::size_t k = 0; k < n; ++k)
        index[k] = k;
    for (std::size_t i = 0; i + 1 < n; ++i) {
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
    return index;
}

// Passes run side by side, one in each lane of a few vector registers: pass
// i+k takes each position right after pass i+k-1 has left it, so one sweep
// through the list carries all of them, each step one compare and swap in
// every lane (SSE2 on every x86-64, AVX2 where the processor has it, NEON on
// ARM; the compiler's generic vectors, no target-specific code).
constexpr std::size_t kRegisters = 6;
constexpr std::uint32_t kIndexBits = 15;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;

// Keys are stored with the top bit flipped, so that signed comparisons order
// them as unsigned ones.
constexpr std::uint32_t kFlip = 0x80000000u;
// A key above every other, which never swaps: it fills the lanes not yet
// reached and those already left.
constexpr std::int32_t kPastEnd = 0x7FFFFFFF;

// One step of a pass on plain keys: the entry carried and the entry met swap
// when the carried one's value is greater. Equal values never swap: the
// carried key is compared with the met key's value and the largest index.
inline void step(std::int32_t &carried, std::int32_t &met)
{
    const std::int32_t swap = carried > (met | static_cast<std::int32_t>(kIndexMask)) ? -1 : 0;
    const std::int32_t both = (carried ^ met) & swap;
    carried ^= both;
    met ^= both;
}

template <std::size_t W>
struct LaneType;
template <>
struct LaneType<4> {
    typedef std::int32_t type __attribute__((vector_size(16)));
};
template <>
struct LaneType<8> {
    typedef std::int32_t type __attribute__((vector_size(32)));
};

// The whole sort on the keys a[0..n), W lanes to a register.
template <std::size_t W>
__attribute__((always_inline)) inline void sweepLanes(std::int32_t *a, std::size_t n)
{
    using Lanes = typename LaneType<W>::type;
    constexpr std::size_t kPasses = W * kRegisters;
    Lanes indexMask, pastEnd;
    for (std::size_t k = 0; k < W; ++k) {
        indexMask[k] = static_cast<std::int32_t>(kIndexMask);
        pastEnd[k] = kPastEnd;
    }
    for (std::size_t i = 0; i + 1 < n; i += kPasses) {
        const std::size_t passes = std::min(kPasses, n - 1 - i);
        std::int32_t carried[kPasses];
        carried[0] = a[i];
        // Where the later passes start: each takes the entry the earlier
        // ones leave at its own position.
        for (std::size_t j = i + 1; j < i + passes; ++j) {
            std::int32_t met = a[j];
            for (std::size_t p = 0; p < j - i; ++p)
                step(carried[p], met);
            carried[j - i] = met;
        }
        if (passes < kPasses || n < i + 2 * kPasses) {
            // The last few passes, one step at a time.
            for (std::size_t j = i + passes; j < n; ++j) {
                std::int32_t met = a[j];
                for (std::size_t p = 0; p < passes; ++p)
                    step(carried[p], met);
                a[j] = met;
            }
        } else {
            // Lane k holds pass i+k; at time t it meets entry t-k.
            Lanes c[kRegisters], m[kRegisters];
            for (std::size_t r = 0; r < kRegisters; ++r) {
                for (std::size_t k = 0; k < W; ++k)
                    c[r][k] = carried[W * r + k];
                m[r] = pastEnd;
            }
            auto sweep = [&](std::int32_t entry) __attribute__((always_inline))
            {
                // Lane k takes lane k-1; the first lane of a register takes
                // the last of the register below, the very first the entry.
                Lanes in = pastEnd;
                in[0] = entry;
#pragma GCC unroll 6
                for (std::size_t r = kRegisters - 1; r > 0; --r)
                    if constexpr (W == 4)
                        m[r] = __builtin_shufflevector(m[r], m[r - 1], 7, 0, 1, 2);
                    else
                        m[r] = __builtin_shufflevector(m[r], m[r - 1], 15, 0, 1, 2, 3, 4, 5, 6);
                if constexpr (W == 4)
                    m[0] = __builtin_shufflevector(m[0], in, 4, 0, 1, 2);
                else
                    m[0] = __builtin_shufflevector(m[0], in, 8, 0, 1, 2, 3, 4, 5, 6);
#pragma GCC unroll 6
                for (std::size_t r = 0; r < kRegisters; ++r) {
                    const Lanes both = (c[r] ^ m[r]) & (c[r] > (m[r] | indexMask));
                    c[r] ^= both;
                    m[r] ^= both;
                }
            };
            const std::size_t first = i + kPasses;
            // Filling the lanes, running full, emptying them.
            for (std::size_t t = first; t < first + kPasses - 1; ++t)
                sweep(a[t]);
            for (std::size_t t = first + kPasses - 1; t < n; ++t) {
                sweep(a[t]);
                a[t - (kPasses - 1)] = m[kRegisters - 1][W - 1];
            }
            for (std::size_t t = n; t < n + kPasses - 1; ++t) {
                sweep(kPastEnd);
                a[t - (kPasses - 1)] = m[kRegisters - 1][W - 1];
            }
            for (std::size_t r = 0; r < kRegisters; ++r)
                for (std::size_t k = 0; k < W; ++k)
                    carried[W * r + k] = c[r][k];
        }
        for (std::size_t p = 0; p < passes; ++p)
            a[i + p] = carried[p];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void sweepWide(std::int32_t *a, std::size_t n)
{
    sweepLanes<8>(a, n);
}
#endif

void sweepAll(std::int32_t *a, std::size_t n, SortLanes lanes)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (lanes == SortLanes::Widest && __builtin_cpu_supports("avx2")) {
        sweepWide(a, n);
        return;
    }
#endif
    sweepLanes<4>(a, n);
}

}  // namespace

std::vector<std::size_t> exchangeSortOrder(std::vector<int> values, SortLanes lanes)
{
    const std::size_t n = values.size();
    // Each entry as one key: the rank of its value above the index (15 bits,
    // n is at most the table's 32767), so a swap moves one word without a
    // branch. Ranks: 0 for a text without a number, 1..65536 for
    // -32768..32767.
    if (n > kIndexMask || lanes == SortLanes::One)
        return plainExchangeSort(std::move(values));
    std::vector<std::int32_t> key(n);
    for (std::size_t k = 0; k < n; ++k) {
        const int v = values[k];
        if (v != kUnrankedScore && (v < -32768 || v > 32767))
            return plainExchangeSort(std::move(values));
        const std::uint32_t rank = v == kUnrankedScore ? 0u : static_cast<std::uint32_t>(v + 32769);
        key[k] = static_cast<std::int32_t>((rank << kIndexBits | static_cast<std::uint32_t>(k)) ^ kFlip);
    }

    sweepAll(key.data(), n, lanes);
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k)
        order[k] = static_cast<std::uint32_t>(key[k]) & kIndexMask;
    return order;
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
