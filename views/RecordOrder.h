#pragma once
// The record lists' columns as plain logic: what each cell shows and the order
// the list takes after header clicks. Shared by the record list dialog and
// belvox-cli, so both order records the same way.

#include <string_view>
#include <vector>

#include "records/CallerRecord.h"
#include "views/SortEngine.h"

// Columns of the record lists.
inline constexpr int kColumnName = 0;    // szName, sorted as text
inline constexpr int kColumnNumber = 1;  // szPhoneNumber, sorted as a number
inline constexpr int kColumnTime = 2;    // szCallTime or "none", sorted as date and time

// The sort type registered for a column.
SortType RecordColumnSortType(int column);

// What a cell shows: the field's text; an empty call time shows "none".
std::string_view RecordCellText(const CallerRecord& record, int column);

// The records as the list shows them when it opens: the table reversed
// (every row goes in at the top), newest call first.
std::vector<const CallerRecord*> OpeningOrder(const CallerTable& table);

// The list's order after clicking `column` once (ascending) or twice
// (descending), starting from `rows`. Equal rows keep their order.
std::vector<const CallerRecord*> OrderAfterClicks(std::vector<const CallerRecord*> rows, int column,
                                                  int clicks);

// "name", "number" or "time", optionally followed by ":desc" (or ":asc").
// False for anything else.
bool ParseSortOption(std::string_view option, int& column, bool& descending);
