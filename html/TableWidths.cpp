#include "html/TableWidths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include <windows.h>

#include "engine/core/Rounding.h"

namespace kf {

namespace {

int Rank(TWidthType kind) {
    switch (kind) {
    case TWidthType::wtAbsolute: return 3;
    case TWidthType::wtPercent: return 2;
    case TWidthType::wtRelative: return 1;
    default: return 0;
    }
}

using TColumnList = std::vector<int>;

// Adds Amount to Widths of Columns in proportion to Weights (divided by
// Divisor), walking from the highest column; the lowest takes what remains.
// Without a positive divisor the columns share it evenly.
void Distribute(std::vector<int>& widths, const TColumnList& columns, int amount, const std::vector<int>& weights,
                int divisor) {
    if (columns.empty()) return;
    const int n = static_cast<int>(columns.size());
    int given = 0, cumulative = 0;
    for (int i = n - 1; i > 0; --i) {
        cumulative += divisor > 0 ? weights[columns[i]] : 1;
        const int share = divisor > 0 ? MulDiv(amount, cumulative, divisor) - given
                                      : static_cast<int>(static_cast<int64_t>(amount) * cumulative / n) - given;
        widths[columns[i]] += share;
        given += share;
    }
    widths[columns[0]] += amount - given;
}

int SumOver(const std::vector<int>& values, const TColumnList& columns) {
    int sum = 0;
    for (int c : columns) sum += values[c];
    return sum;
}

// Distribute with Weights, evenly when their sum is 0.
void DistributeBy(std::vector<int>& widths, const TColumnList& columns, int amount, const std::vector<int>& weights) {
    Distribute(widths, columns, amount, weights, SumOver(weights, columns));
}

// Sets the columns to equal shares of Total, the lowest taking the odd pixels.
void SetEvenly(std::vector<int>& widths, const TColumnList& columns, int total) {
    for (int c : columns) widths[c] = 0;
    Distribute(widths, columns, total, widths, 0);
}

// Relative columns of Columns share T by weight; weight-0 ones keep their
// width. With KeepWider no weighted column ends narrower than it was in
// proportion to its weight.
void DistributeByWeight(std::vector<int>& widths, const TTableColumns& table, const TColumnList& columns, int total,
                        int totalWeight, bool keepWider) {
    TColumnList weighted;
    for (int c : columns) {
        if (table.ColumnSpecs[c] != TWidthType::wtRelative) continue;
        if (table.Multis[c] > 0) weighted.push_back(c);
        else total -= widths[c];
    }
    if (weighted.empty() || totalWeight <= 0) return;
    double unit = static_cast<double>(total) / totalWeight;
    if (keepWider)
        for (int c : weighted) unit = std::max(unit, static_cast<double>(widths[c]) / table.Multis[c]);
    const int amount = std::min(total, RoundEven(totalWeight * unit));
    int given = 0, cumulative = 0;
    for (size_t i = weighted.size() - 1; i > 0; --i) {
        cumulative += table.Multis[weighted[i]];
        widths[weighted[i]] = RoundEven(cumulative * unit) - given;
        given += widths[weighted[i]];
    }
    widths[weighted[0]] = amount - given;
}

class TMinMaxBuilder {
public:
    TMinMaxBuilder(int numCols, int cellSpacing) : spacing_(cellSpacing) {
        for (auto* v : {&t_.MinWidths, &t_.MaxWidths, &t_.Percents, &t_.Multis}) v->assign(numCols, 0);
        t_.ColumnSpecs.assign(numCols, TWidthType::wtNone);
        t_.CountsPerType[0] = numCols;
    }

    void ApplyColSpecs(const std::vector<TWidthSpec>& specs) {
        for (size_t c = 0; c < specs.size() && c < t_.ColumnSpecs.size(); ++c) {
            const TWidthSpec& spec = specs[c];
            SetKind(static_cast<int>(c), spec.Kind);
            if (spec.Kind == TWidthType::wtAbsolute) t_.MinWidths[c] = t_.MaxWidths[c] = spec.Value;
            else if (spec.Kind == TWidthType::wtPercent) t_.Percents[c] = spec.Value;
            else if (spec.Kind == TWidthType::wtRelative) {
                t_.Multis[c] = spec.Value;
                weightedSpecs_ = weightedSpecs_ || spec.Value > 0;
            }
        }
    }

    void AddSingle(const TCellWidths& cell) {
        auto [mn, mx] = Measured(cell);
        const int c = cell.Column;
        t_.MinWidths[c] = std::max(t_.MinWidths[c], mn);
        t_.MaxWidths[c] = std::max(t_.MaxWidths[c], mx);
        if (cell.Spec.Kind == TWidthType::wtPercent) t_.Percents[c] = std::max(t_.Percents[c], cell.Spec.Value);
        if (cell.Spec.Kind == TWidthType::wtRelative) t_.Multis[c] = std::max(t_.Multis[c], cell.Spec.Value);
        if (Rank(cell.Spec.Kind) > Rank(t_.ColumnSpecs[c])) SetKind(c, cell.Spec.Kind);
    }

    void AddSpanning(const TCellWidths& cell);
    TTableColumns Finish();

private:
    std::pair<int, int> Measured(const TCellWidths& cell) const {
        int mn = cell.MinWidth, mx = cell.MaxWidth;
        if (cell.Spec.Kind == TWidthType::wtAbsolute) mn = std::max(mn, cell.Spec.Value), mx = std::max(mx, cell.Spec.Value);
        const int extra = spacing_ + cell.HorzExtra;
        return {mn + extra, mx + extra};
    }
    void SetKind(int c, TWidthType kind) {
        --t_.CountsPerType[static_cast<int>(t_.ColumnSpecs[c])];
        ++t_.CountsPerType[static_cast<int>(kind)];
        t_.ColumnSpecs[c] = kind;
    }
    TColumnList OfKind(const TColumnList& span, TWidthType kind) const {
        TColumnList result;
        for (int c : span)
            if (t_.ColumnSpecs[c] == kind) result.push_back(c);
        return result;
    }
    void GiveEvenly(const TColumnList& span, const TColumnList& kind, int cellMin, int cellMax, int sMin, int sMax);
    void GiveInProportion(const TColumnList& kind, int cellMin, int cellMax, int sMin, int sMax);
    void RescaleWeighted(std::vector<int>& widths);

    TTableColumns t_;
    int spacing_;
    bool weightedSpecs_ = false;
};

void TMinMaxBuilder::GiveEvenly(const TColumnList& span, const TColumnList& kind, int cellMin, int cellMax, int sMin,
                                int sMax) {
    int othersMin = 0;
    for (int c : span)
        if (std::find(kind.begin(), kind.end(), c) == kind.end()) othersMin += t_.MinWidths[c];
    if (sMin < cellMin) SetEvenly(t_.MinWidths, kind, cellMin - othersMin);
    if (sMax < cellMax) SetEvenly(t_.MaxWidths, kind, cellMax - othersMin);
}

void TMinMaxBuilder::GiveInProportion(const TColumnList& kind, int cellMin, int cellMax, int sMin, int sMax) {
    std::vector<int> spread(t_.MaxWidths.size());
    for (int c : kind) spread[c] = t_.MaxWidths[c] - t_.MinWidths[c];
    if (sMin < cellMin) Distribute(t_.MinWidths, kind, cellMin - sMin, spread, sMax - sMin);
    if (sMax < cellMax) Distribute(t_.MaxWidths, kind, cellMax - sMax, spread, sMax - sMin);
}

void TMinMaxBuilder::AddSpanning(const TCellWidths& cell) {
    auto [cellMin, cellMax] = Measured(cell);
    TColumnList span(cell.ColSpan);
    std::iota(span.begin(), span.end(), cell.Column);
    const int sMin = SumOver(t_.MinWidths, span), sMax = SumOver(t_.MaxWidths, span);
    if (sMin >= cellMin && sMax >= cellMax) return;
    const TColumnList none = OfKind(span, TWidthType::wtNone), relative = OfKind(span, TWidthType::wtRelative),
                      percent = OfKind(span, TWidthType::wtPercent), absolute = OfKind(span, TWidthType::wtAbsolute);
    if (cell.Spec.Kind == TWidthType::wtPercent) {
        const int percentSum = SumOver(t_.Percents, percent);
        if (cell.Spec.Value < percentSum) return;
        if (!none.empty()) {
            Distribute(t_.Percents, none, cell.Spec.Value - percentSum, t_.Percents, 0);
            for (int c : span) SetKind(c, TWidthType::wtPercent);
            return;
        }
    }
    if (!none.empty()) return GiveEvenly(span, none, cellMin, cellMax, sMin, sMax);
    if (!relative.empty()) {
        const int weight = SumOver(t_.Multis, relative);
        if (weight == 0) {
            if (sMin < sMax) return GiveInProportion(relative, cellMin, cellMax, sMin, sMax);
            return GiveEvenly(span, relative, cellMin, cellMax, sMin, sMax);
        }
        if (sMin < cellMin) DistributeByWeight(t_.MinWidths, t_, span, cellMin, weight, true);
        if (sMax < cellMax) DistributeByWeight(t_.MaxWidths, t_, span, cellMax, weight, true);
        return;
    }
    if (percent.empty()) return GiveEvenly(span, absolute, cellMin, cellMax, sMin, sMax);
    if (sMin < sMax) return GiveInProportion(percent, cellMin, cellMax, sMin, sMax);
    if (SumOver(t_.Percents, percent) == 0) return GiveEvenly(span, percent, cellMin, cellMax, sMin, sMax);
    if (sMin < cellMin) DistributeBy(t_.MinWidths, percent, cellMin - sMin, t_.Percents);
    if (sMax < cellMax) DistributeBy(t_.MaxWidths, percent, cellMax - sMax, t_.Percents);
}

// Weighted columns keep their weights' proportions at a unit that leaves
// none narrower than it is.
void TMinMaxBuilder::RescaleWeighted(std::vector<int>& widths) {
    TColumnList weighted;
    int totalWeight = 0, unit = 100;
    for (size_t c = 0; c < widths.size(); ++c)
        if (t_.ColumnSpecs[c] == TWidthType::wtRelative && t_.Multis[c] > 0) {
            weighted.push_back(static_cast<int>(c));
            totalWeight += t_.Multis[c];
            unit = std::max(unit, MulDiv(widths[c], 100, t_.Multis[c]));
        }
    if (weighted.empty()) return;
    for (int c : weighted) widths[c] = 0;
    Distribute(widths, weighted, MulDiv(totalWeight, unit, 100), t_.Multis, totalWeight);
}

TTableColumns TMinMaxBuilder::Finish() {
    if (weightedSpecs_) {
        RescaleWeighted(t_.MinWidths);
        RescaleWeighted(t_.MaxWidths);
    }
    return std::move(t_);
}

}  // namespace

TTableColumns GetMinMaxWidths(int numCols, const std::vector<TWidthSpec>& colSpecs,
                              const std::vector<std::vector<TCellWidths>>& rows, int cellSpacing) {
    TMinMaxBuilder builder(numCols, cellSpacing);
    builder.ApplyColSpecs(colSpecs);
    int longest = 1;
    for (const auto& row : rows)
        for (const TCellWidths& cell : row) {
            if (cell.ColSpan < 1 || cell.Column < 0 || cell.Column + cell.ColSpan > numCols) continue;
            if (cell.ColSpan == 1) builder.AddSingle(cell);
            longest = std::max(longest, cell.ColSpan);
        }
    for (int span = 2; span <= longest; ++span)
        for (const auto& row : rows)
            for (const TCellWidths& cell : row)
                if (cell.ColSpan == span && cell.Column >= 0 && cell.Column + span <= numCols)
                    builder.AddSpanning(cell);
    return builder.Finish();
}

namespace {

TColumnList ColumnsOf(const TTableColumns& table, TWidthType kind) {
    TColumnList result;
    for (size_t c = 0; c < table.ColumnSpecs.size(); ++c)
        if (table.ColumnSpecs[c] == kind) result.push_back(static_cast<int>(c));
    return result;
}

int Sum(const std::vector<int>& values) { return std::accumulate(values.begin(), values.end(), 0); }

// Percent columns short of their share get the room above the minima first,
// in proportion to how far short they are, up to their share.
void GivePercentsTheirShare(const TTableColumns& table, std::vector<int>& widths, int width) {
    const TColumnList percent = ColumnsOf(table, TWidthType::wtPercent);
    const int totalPercent = std::max(1000, SumOver(table.Percents, percent));
    std::vector<int> excess(widths.size());
    TColumnList short_;
    for (int c : percent) {
        if (table.Percents[c] <= 0) continue;
        const double e = (static_cast<double>(table.Percents[c]) / totalPercent -
                          static_cast<double>(table.MinWidths[c]) / width) * 1000;
        if ((excess[c] = RoundEven(e)) > 0) short_.push_back(c);
    }
    const int excessSum = SumOver(excess, short_);
    if (excessSum <= 0) return;
    Distribute(widths, short_, width - Sum(widths), excess, excessSum);
    for (int c : short_) widths[c] = std::min(widths[c], MulDiv(width, table.Percents[c], totalPercent));
}

// Adds Amount to Columns in proportion to their (maximum - minimum), or to
// their current widths when those are all 0.
void GiveByRange(const TTableColumns& table, std::vector<int>& widths, const TColumnList& columns, int amount) {
    std::vector<int> range(widths.size());
    for (int c : columns) range[c] = table.MaxWidths[c] - table.MinWidths[c];
    DistributeBy(widths, columns, amount, SumOver(range, columns) > 0 ? range : widths);
}

// Columns of no kind grow towards their maxima by their range; room beyond
// the maxima goes, as browsers share it, in proportion to the maxima, so a
// column of one short word widens beside a wrapping one.
void GiveToAutoColumns(const TTableColumns& table, std::vector<int>& widths, const TColumnList& columns, int amount) {
    int toMaxima = 0;
    for (int c : columns) toMaxima += std::max(0, table.MaxWidths[c] - widths[c]);
    if (amount < toMaxima) return GiveByRange(table, widths, columns, amount);
    for (int c : columns) widths[c] = std::max(widths[c], table.MaxWidths[c]);
    DistributeBy(widths, columns, amount - toMaxima, table.MaxWidths);
}

// A cell spanning S rows from I that needs more than they have: the rows
// share the difference evenly, the last taking the remainder.
void SpreadSpanNeed(std::vector<TRowHeightNeed>& rows, int first, int span, const TRowHeightNeed& need) {
    int sumMin = 0, sumDesired = 0;
    for (int i = first; i < first + span; ++i) {
        rows[i].HasSpec = rows[i].HasSpec || need.HasSpec;
        sumMin += rows[i].MinHeight;
        sumDesired += rows[i].DesiredHeight;
    }
    const int last = first + span - 1;
    if (sumMin < need.MinHeight) {
        for (int i = first; i <= last; ++i) rows[i].MinHeight += (need.MinHeight - sumMin) / span;
        rows[last].MinHeight += (need.MinHeight - sumMin) % span;
    }
    if (sumDesired < need.DesiredHeight) {
        for (int i = first; i <= last; ++i) rows[i].DesiredHeight += (need.DesiredHeight - sumDesired) / span;
        rows[last].DesiredHeight += (need.DesiredHeight - sumDesired) % span;
    }
}

// Each row but the last gets Share(row); the last what is left of Height.
template <typename TShare>
std::vector<int> ShareRows(const std::vector<TRowHeightNeed>& rows, int height, TShare share) {
    std::vector<int> heights(rows.size());
    int given = 0;
    for (size_t i = 0; i + 1 < rows.size(); ++i) given += heights[i] = share(rows[i]);
    heights.back() = height - given;
    return heights;
}

std::vector<int> DivideRowHeights(const std::vector<TRowHeightNeed>& rows, int height) {
    int sumMin = 0, sumDesired = 0, unspecified = 0;
    for (const TRowHeightNeed& row : rows) {
        sumMin += row.MinHeight;
        sumDesired += row.DesiredHeight;
        unspecified += row.HasSpec ? 0 : 1;
    }
    if (sumMin >= height) {
        std::vector<int> heights;
        for (const TRowHeightNeed& row : rows) heights.push_back(row.MinHeight);
        return heights;
    }
    if (sumDesired >= height)
        return ShareRows(rows, height, [&](const TRowHeightNeed& row) {
            return row.MinHeight + RoundEven(static_cast<double>(row.DesiredHeight - row.MinHeight) *
                                             (height - sumMin) / (sumDesired - sumMin));
        });
    if (unspecified == 0) {
        const int n = static_cast<int>(rows.size());
        return ShareRows(rows, height, [&](const TRowHeightNeed& row) {
            // Rows that desire nothing at all share the height evenly.
            return sumDesired > 0 ? RoundEven(static_cast<double>(row.DesiredHeight) * height / sumDesired) : height / n;
        });
    }
    std::vector<int> heights;
    int lastUnspecified = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        heights.push_back(rows[i].DesiredHeight + (rows[i].HasSpec ? 0 : (height - sumDesired) / unspecified));
        if (!rows[i].HasSpec) lastUnspecified = static_cast<int>(i);
    }
    heights[lastUnspecified] += (height - sumDesired) % unspecified;
    return heights;
}

}  // namespace

std::vector<int> FindColumnWidths(const TTableColumns& table, int width, bool widthSpecified) {
    std::vector<int> widths = table.MinWidths;
    if (Sum(table.MinWidths) >= width) return widths;
    GivePercentsTheirShare(table, widths, width);
    const int used = Sum(widths);
    const TColumnList percent = ColumnsOf(table, TWidthType::wtPercent);
    if (width < used) {
        GiveByRange(table, widths, percent, width - used);
        return widths;
    }
    if (!widthSpecified && width >= Sum(table.MaxWidths)) return table.MaxWidths;
    if (used == width) return widths;
    const TColumnList none = ColumnsOf(table, TWidthType::wtNone), relative = ColumnsOf(table, TWidthType::wtRelative);
    if (!none.empty()) GiveToAutoColumns(table, widths, none, width - used);
    else if (relative.empty())
        GiveByRange(table, widths, percent.empty() ? ColumnsOf(table, TWidthType::wtAbsolute) : percent, width - used);
    else
        DistributeByWeight(widths, table, relative, width - (used - SumOver(widths, relative)), Sum(table.Multis),
                           false);
    return widths;
}

std::vector<int> FindRowHeights(int rowCount, int height, int cellSpacing,
                                const std::vector<std::vector<TRowHeightNeed>>& needs) {
    if (rowCount <= 0) return {};
    std::vector<TRowHeightNeed> rows(rowCount);
    for (size_t s = 1; s <= needs.size(); ++s)
        for (int i = 0; i + static_cast<int>(s) <= rowCount && i < static_cast<int>(needs[s - 1].size()); ++i) {
            const TRowHeightNeed& need = needs[s - 1][i];
            if (s == 1) {
                rows[i] = need;
                continue;
            }
            if (need.MinHeight > cellSpacing) SpreadSpanNeed(rows, i, static_cast<int>(s), need);
        }
    return DivideRowHeights(rows, height);
}

}  // namespace kf
