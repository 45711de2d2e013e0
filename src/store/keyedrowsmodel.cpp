#include "keyedrowsmodel.h"

std::vector<bool> KeyedRowsModel::longestIncreasing(const std::vector<qsizetype>& sequence)
{
    std::vector<qsizetype> tails; // index into sequence of the last element of each length
    std::vector<qsizetype> previous(sequence.size(), -1);
    for (qsizetype i = 0; i < qsizetype(sequence.size()); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence[i],
            [&sequence](qsizetype tail, qsizetype value) { return sequence[tail] < value; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(sequence.size(), false);
    for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i])
        kept[i] = true;
    return kept;
}
