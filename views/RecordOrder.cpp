/*
 * Maps the record lists' three columns to sort types and cell texts, and rebuilds in plain code
 * the row order the list shows. OpeningOrder gives the starting order, and OrderAfterClicks
 * re-sorts it through SortedOrder once per header click. Each pass starts from the previous pass's
 * result, so rows that compare equal keep the order the earlier pass left them in. ParseSortOption
 * turns an option string into a column and a direction.
 */
#include "views/RecordOrder.h"

SortType RecordColumnSortType(int column) {
    switch (column) {
        case kColumnNumber:
            return sortNumber;
        case kColumnTime:
            return sortDateTime;
        default:
            return sortText;
    }
}

std::string_view RecordCellText(const CallerRecord& record, int column) {
    switch (column) {
        case kColumnName:
            return FieldText(record.szName);
        case kColumnNumber:
            return FieldText(record.szPhoneNumber);
        case kColumnTime: {
            std::string_view t = FieldText(record.szCallTime);
            // The "none" placeholder is shorter than 15 characters, so DateTimeSortKey gives it 0.
            // An ascending sort therefore puts these rows before any row with a positive date key.
            return t.empty() ? std::string_view("none") : t;
        }
        default:
            return {};
    }
}

std::vector<const CallerRecord*> OpeningOrder(const CallerTable& table) {
    std::vector<const CallerRecord*> rows;
    rows.reserve(table.size());
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (*it) rows.push_back(it->get());
    return rows;
}

std::vector<const CallerRecord*> OrderAfterClicks(std::vector<const CallerRecord*> rows, int column,
                                                  int clicks) {
    const SortType type = RecordColumnSortType(column);
    // The first click sorts ascending, each further click reverses.
    for (int click = 0; click < clicks; ++click) {
        std::vector<std::string_view> texts;
        texts.reserve(rows.size());
        for (const CallerRecord* r : rows) texts.push_back(RecordCellText(*r, column));
        // With clicks = 2, the first pass sorts ascending and the second sorts that result
        // descending.
        const std::vector<std::size_t> order = SortedOrder(texts, type, click % 2 == 0);
        std::vector<const CallerRecord*> sorted;
        sorted.reserve(rows.size());
        for (std::size_t i : order) sorted.push_back(rows[i]);
        rows = std::move(sorted);
    }
    return rows;
}

// On failure column is left as it was, but descending has already been reset to false.
bool ParseSortOption(std::string_view option, int& column, bool& descending) {
    std::string_view name = option;
    descending = false;
    // "name:" fails because an empty direction is neither "asc" nor "desc". "name" with no colon
    // sorts ascending.
    if (std::size_t colon = option.find(':'); colon != std::string_view::npos) {
        std::string_view dir = option.substr(colon + 1);
        name = option.substr(0, colon);
        if (dir == "desc")
            descending = true;
        else if (dir != "asc")
            return false;
    }
    if (name == "name")
        column = kColumnName;
    else if (name == "number")
        column = kColumnNumber;
    else if (name == "time")
        column = kColumnTime;
    else
        return false;
    return true;
}
