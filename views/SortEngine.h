#pragma once
// The ordering behind the sortable list: three comparisons of cell texts, the
// date-and-time key, and the ordering of a snapshot of rows. Free of Qt.
//
// Texts are byte strings (the record fields' UTF-8). Comparisons return a
// negative value, 0 or a positive value.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How a column sorts; the values are those given to SetColumnSortType.
enum SortType : int { sortText = 0, sortNumber = 1, sortDateTime = 2 };

// The comparison for a registered type; any value other than sortNumber and
// sortDateTime sorts as text.
SortType SortTypeFromInt(int nType);

// Letters A..Z folded to a..z, then bytes compared as unsigned values; a text
// that begins the other comes first. No other folding, no locale.
int CompareText(std::string_view a, std::string_view b);

// The leading numbers of the two texts (white space skipped, one optional
// sign, decimal digits up to the first other byte; no digits is 0), compared
// exactly whatever their length, so ten-digit phone numbers order correctly.
int CompareNumber(std::string_view a, std::string_view b);

// DateTimeSortKey of each text, compared as signed 64-bit numbers.
int CompareDateTime(std::string_view a, std::string_view b);

// A number that orders like the date and time a text names; for the call-time
// texts "Mon Mar 03 2008 (02:15:30 PM)" it is yyyymmddhhmmss with the month
// counted from 0 when written as a name. Texts shorter than 15 or longer than
// 50 bytes key as 0. "12:xx" followed by AM is hour 0, followed by PM hour 12.
std::int64_t DateTimeSortKey(std::string_view text);

// The leading number of a text read the way the date key reads its fields:
// white space, optional sign, digits, accumulated in a signed 32-bit integer
// that wraps.
std::int32_t LeadingNumber32(std::string_view text);

// The comparison of a sort type.
int CompareByType(SortType type, std::string_view a, std::string_view b);

// One row of a sort: the texts of all its columns and the row's item data,
// which the sort carries along untouched.
struct SortRow {
    std::vector<std::string> texts;
    std::uintptr_t data = 0;

    // The text of column k; empty for a column the row does not have.
    std::string_view Text(int k) const {
        return k >= 0 && static_cast<std::size_t>(k) < texts.size() ? std::string_view(texts[k])
                                                                    : std::string_view();
    }
};

// The comparisons of one column of two rows.
int CompareText(int k, const SortRow& a, const SortRow& b);
int CompareNumber(int k, const SortRow& a, const SortRow& b);
int CompareDateTime(int k, const SortRow& a, const SortRow& b);

// The order of a column's texts after a sort: element i of the result is the
// index of the text that goes to position i. Ascending puts smaller first,
// descending larger first; texts that compare equal keep their relative order
// in both directions. Each text is turned into a key once, then a stable
// O(n log n) sort runs: the result is the very order that the exchange sort of
// neighbours below gives, without its n(n-1)/2 comparisons.
std::vector<std::size_t> SortedOrder(std::span<const std::string_view> texts, SortType type,
                                     bool ascending);

// Reorders rows by column k.
void SortRows(std::vector<SortRow>& rows, int k, SortType type, bool ascending);

// The straightforward ordering that SortedOrder must match: passes of
// neighbour exchanges (a bubble sort). Ascending swaps rows j and j+1 when
// compare(j, j+1) > 0, descending when compare(j+1, j) > 0. Makes exactly
// n(n-1)/2 comparisons, each parsing both texts; the result is that count.
// Kept as the reference for tests and benchmarks.
std::uint64_t NeighbourExchangeSortRows(std::vector<SortRow>& rows, int k, SortType type,
                                        bool ascending);
