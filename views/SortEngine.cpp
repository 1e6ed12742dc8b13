#include "views/SortEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

constexpr unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// White space as the C locale knows it.
constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename T>
constexpr int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The leading number of a text as an exact value: its sign and its digits
// without leading zeros ("" for zero, which then counts as not negative).
struct ExactNumber {
    bool negative = false;
    std::string_view digits;
};

ExactNumber ReadExactNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    while (i < text.size() && text[i] == '0') ++i;
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    ExactNumber n;
    n.digits = text.substr(start, i - start);
    n.negative = negative && !n.digits.empty();
    return n;
}

int CompareExact(const ExactNumber& a, const ExactNumber& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int magnitude = Sign(a.digits.size(), b.digits.size());
    if (magnitude == 0) {
        int c = a.digits.compare(b.digits);  // same length, digits only: plain order
        magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.negative ? -magnitude : magnitude;
}

// The leading number's value wrapped modulo 2^N, as an N-bit integer holds it
// after taking the digits one by one.
template <class Unsigned>
Unsigned WrappedValue(const ExactNumber& n) {
    Unsigned value = 0;
    for (char c : n.digits) value = static_cast<Unsigned>(value * 10u + Unsigned(c - '0'));
    return n.negative ? static_cast<Unsigned>(0u - value) : value;
}

// Leading number wrapping modulo 2^64, read back from the formatted key.
std::int64_t LeadingNumber64(std::string_view text) {
    return static_cast<std::int64_t>(WrappedValue<std::uint64_t>(ReadExactNumber(text)));
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

// Splits "X<sep>Y<sep>Z" with X and Y not empty; Z is the rest and may be
// empty. False for any other shape.
bool SplitThree(std::string_view word, char sep, std::string_view& x, std::string_view& y,
                std::string_view& z) {
    std::size_t first = word.find(sep);
    if (first == std::string_view::npos || first == 0) return false;
    std::size_t second = word.find(sep, first + 1);
    if (second == std::string_view::npos || second == first + 1) return false;
    x = word.substr(0, first);
    y = word.substr(first + 1, second - first - 1);
    z = word.substr(second + 1);
    return true;
}

constexpr const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                     "jul", "aug", "sep", "oct", "nov", "dec"};

// Fields of the key. Arithmetic wraps like the 32-bit integers it stands for.
struct DateFields {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The last time word's hour was 12 and no AM/PM has followed it yet.
    bool twelvePending = false;

    void AddHour(std::int32_t h) {
        hour = static_cast<std::int32_t>(static_cast<std::uint32_t>(hour) +
                                         static_cast<std::uint32_t>(h));
    }
    // An AM or PM after a time word. On a 12-hour clock 12 is the first hour
    // of its half of the day, so it becomes 0 before PM adds its 12 hours.
    void Meridiem(bool pm) {
        if (twelvePending) {
            AddHour(-12);
            twelvePending = false;
        }
        if (pm) AddHour(12);
    }
};

void ApplyWord(std::string_view word, DateFields& f) {
    std::string_view x, y, z;
    if (word.find('/') != std::string_view::npos) {
        if (SplitThree(word, '/', x, y, z)) {
            f.month = LeadingNumber32(x);
            f.day = LeadingNumber32(y);
            f.year = LeadingNumber32(z);
        }
        return;
    }
    if (word.find(':') != std::string_view::npos) {
        if (SplitThree(word, ':', x, y, z)) {
            std::int32_t h = LeadingNumber32(x);
            f.AddHour(h);
            f.twelvePending = h == 12;
            f.minute = LeadingNumber32(y);
            f.second = LeadingNumber32(z);
            if (z.size() > 2) {
                if (EndsWithNoCase(z, "pm"))
                    f.Meridiem(true);
                else if (EndsWithNoCase(z, "am"))
                    f.Meridiem(false);
            }
        }
        return;
    }
    if (EqualsNoCase(word, "pm")) {
        f.Meridiem(true);
        return;
    }
    if (EqualsNoCase(word, "am")) {
        f.Meridiem(false);
        return;
    }
    std::int32_t n = LeadingNumber32(word);
    if (n > 1900) {
        f.year = n;
        return;
    }
    if (n > 0) {
        f.day = n;
        return;
    }
    if (word.size() >= 3) {
        for (int m = 0; m < 12; ++m) {
            if (EqualsNoCase(word.substr(0, 3), kMonths[m])) {
                f.month = m;
                return;
            }
        }
    }
}

template <typename Key, typename Less>
std::vector<std::size_t> StableOrder(const std::vector<Key>& keys, Less less) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(keys[a], keys[b]); });
    return order;
}

}  // namespace

SortType SortTypeFromInt(int nType) {
    switch (nType) {
        case sortNumber:
            return sortNumber;
        case sortDateTime:
            return sortDateTime;
        default:
            return sortText;
    }
}

int CompareText(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
        unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

int CompareNumber(std::string_view a, std::string_view b) {
    return CompareExact(ReadExactNumber(a), ReadExactNumber(b));
}

int CompareDateTime(std::string_view a, std::string_view b) {
    return Sign(DateTimeSortKey(a), DateTimeSortKey(b));
}

std::int32_t LeadingNumber32(std::string_view text) {
    return static_cast<std::int32_t>(WrappedValue<std::uint32_t>(ReadExactNumber(text)));
}

std::int64_t DateTimeSortKey(std::string_view text) {
    if (text.size() < 15 || text.size() > 50) return 0;
    char copy[51];
    for (std::size_t i = 0; i < text.size(); ++i)
        copy[i] = (text[i] == '(' || text[i] == ')') ? ' ' : text[i];
    std::string_view rest(copy, text.size());

    DateFields f;
    while (!rest.empty()) {
        std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        std::size_t end = rest.find(' ');
        std::string_view word = rest.substr(0, end);
        ApplyWord(word, f);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }

    // The usual case, a four-digit year and two-digit fields: the formatted
    // text is exactly yyyymmddhhmmss, so its value can be summed directly.
    auto within = [](std::int32_t v, std::int32_t hi) { return v >= 0 && v <= hi; };
    if (within(f.year, 9999) && within(f.month, 99) && within(f.day, 99) && within(f.hour, 99) &&
        within(f.minute, 99) && within(f.second, 99)) {
        return ((((std::int64_t{f.year} * 100 + f.month) * 100 + f.day) * 100 + f.hour) * 100 +
                f.minute) *
                   100 +
               f.second;
    }
    // Anything else goes through the text, which decides where the number
    // ends. Six fields of at most 11 characters each, and the terminator.
    char key[80];
    int len = std::snprintf(key, sizeof key, "%04d%02d%02d%02d%02d%02d", f.year, f.month, f.day,
                            f.hour, f.minute, f.second);
    if (len < 0) return 0;
    return LeadingNumber64(std::string_view(key, std::min<std::size_t>(len, sizeof key - 1)));
}

int CompareByType(SortType type, std::string_view a, std::string_view b) {
    switch (type) {
        case sortNumber:
            return CompareNumber(a, b);
        case sortDateTime:
            return CompareDateTime(a, b);
        default:
            return CompareText(a, b);
    }
}

int CompareText(int k, const SortRow& a, const SortRow& b) {
    return CompareText(a.Text(k), b.Text(k));
}
int CompareNumber(int k, const SortRow& a, const SortRow& b) {
    return CompareNumber(a.Text(k), b.Text(k));
}
int CompareDateTime(int k, const SortRow& a, const SortRow& b) {
    return CompareDateTime(a.Text(k), b.Text(k));
}

std::vector<std::size_t> SortedOrder(std::span<const std::string_view> texts, SortType type,
                                     bool ascending) {
    // Every comparison is a total preorder, so the stable sort by "a before b
    // when compare(a, b) < 0" (ascending) or "> 0" (descending) is the unique
    // order in which equal rows keep their places: the one the neighbour
    // exchanges reach.
    switch (type) {
        case sortNumber: {
            std::vector<ExactNumber> keys;
            keys.reserve(texts.size());
            for (auto t : texts) keys.push_back(ReadExactNumber(t));
            if (ascending)
                return StableOrder(keys, [](const ExactNumber& a, const ExactNumber& b) {
                    return CompareExact(a, b) < 0;
                });
            return StableOrder(keys, [](const ExactNumber& a, const ExactNumber& b) {
                return CompareExact(a, b) > 0;
            });
        }
        case sortDateTime: {
            // The index breaks ties, so a plain sort of (key, index) is stable.
            std::vector<std::pair<std::int64_t, std::size_t>> keyed;
            keyed.reserve(texts.size());
            for (std::size_t i = 0; i < texts.size(); ++i)
                keyed.emplace_back(DateTimeSortKey(texts[i]), i);
            if (ascending) {
                std::sort(keyed.begin(), keyed.end());
            } else {
                std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
                    return a.first > b.first || (a.first == b.first && a.second < b.second);
                });
            }
            std::vector<std::size_t> order;
            order.reserve(keyed.size());
            for (const auto& k : keyed) order.push_back(k.second);
            return order;
        }
        default: {
            std::vector<std::string> keys;
            keys.reserve(texts.size());
            for (auto t : texts) {
                std::string folded(t);
                for (char& c : folded) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
                keys.push_back(std::move(folded));
            }
            // std::string compares as unsigned bytes (char_traits<char>).
            if (ascending)
                return StableOrder(
                    keys, [](const std::string& a, const std::string& b) { return a < b; });
            return StableOrder(keys,
                               [](const std::string& a, const std::string& b) { return a > b; });
        }
    }
}

void SortRows(std::vector<SortRow>& rows, int k, SortType type, bool ascending) {
    std::vector<std::string_view> texts;
    texts.reserve(rows.size());
    for (const auto& r : rows) texts.push_back(r.Text(k));
    std::vector<std::size_t> order = SortedOrder(texts, type, ascending);
    std::vector<SortRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

std::uint64_t NeighbourExchangeSortRows(std::vector<SortRow>& rows, int k, SortType type,
                                        bool ascending) {
    std::uint64_t comparisons = 0;
    const std::size_t n = rows.size();
    if (n < 2) return 0;
    for (std::size_t p = 0; p + 2 <= n; ++p) {
        for (std::size_t j = 0; j + 2 + p <= n; ++j) {
            ++comparisons;
            int r = ascending ? CompareByType(type, rows[j].Text(k), rows[j + 1].Text(k))
                              : CompareByType(type, rows[j + 1].Text(k), rows[j].Text(k));
            if (r > 0) std::swap(rows[j], rows[j + 1]);
        }
    }
    return comparisons;
}
