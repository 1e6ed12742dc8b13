/*
 * Tests the list's sort engine without widgets. Text compares bytes as unsigned with only ASCII
 * letters folded, numbers compare by their full leading value, and call-time texts reduce to a
 * 64-bit key whose byte-length limits and half-day rules are checked case by case. The 32-bit
 * leading-number reader is checked for wrapping, and unknown sort types map to text. SortRows must
 * match the row order of NeighbourExchangeSortRows on seeded random tables, keep ties in place in
 * both directions, and chain across repeated sorts; SortedOrder returns index orders for bare
 * texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "views/SortEngine.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, since the compare functions only promise a sign.
int Sgn(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;  // sign
};

TEST(CompareText, FoldsOnlyAsciiLettersAndComparesUnsignedBytes) {
    const CompareCase cases[] = {
        {"alice", "Bob", -1},
        {"Bob", "alice", 1},
        {"_x", "ax", -1},  // '_' (0x5F) lies below the lower-case letters
        {"_x", "AX", -1},
        {"ABC", "abc", 0},
        {"ab", "abc", -1},  // a beginning of the other comes first
        {"", "a", -1},
        {"", "", 0},
        {"z", "\xC3\xA9", -1},         // bytes from 0x80 up are above every ASCII byte
        {"\xC3\x89", "\xC3\xA9", -1},  // and are not folded
        {"[", "a", -1},                // '[' (0x5B) is below 'a' once 'A'..'Z' fold
        {"Z", "[", 1},
    };
    // Each failure message names the pair, since the cases share one loop.
    for (const auto& c : cases)
        EXPECT_EQ(Sgn(CompareText(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(CompareNumber, ComparesLeadingNumbersExactly) {
    const CompareCase cases[] = {
        {"(555) 123-4567", "0", 0},  // a bracket first: no number, counts as 0
        {"555-1234", "555", 0},
        {"   42", "42", 0},  // leading white space skipped
        {"\t\n42x", "42", 0},
        {"+7", "7", 0},
        {"007", "7", 0},
        {"-0", "0", 0},
        {"", "abc", 0},
        {"-5", "3", -1},
        {"-10", "-9", -1},
        {"-9", "-10", 1},
        {"9", "10", -1},
        // Ten-digit numbers: a 32-bit reader wraps them and misplaces them.
        {"5557771212", "999", 1},
        {"5557771212", "5557771213", -1},
        {"4294967296", "1", 1},  // 2^32, which wraps to 0
        {"2147483648", "2147483647", 1},
        {"-2147483649", "-2147483648", -1},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
        {"000000000000000000000000000001", "2", -1},
        {"1 2", "1 3", 0},  // only the leading number counts
        {"- 5", "0", 0},    // a sign must be followed by digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sgn(CompareNumber(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, so each case also checks the reverse
        // comparison.
        EXPECT_EQ(Sgn(CompareNumber(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(LeadingNumber32, WrapsLikeASigned32BitInteger) {
    EXPECT_EQ(LeadingNumber32("2008"), 2008);
    EXPECT_EQ(LeadingNumber32("  -17abc"), -17);
    EXPECT_EQ(LeadingNumber32("x1"), 0);
    EXPECT_EQ(LeadingNumber32("4294967296"), 0);
    // 5557771212 minus 2^32 (4294967296) is 1262803916.
    EXPECT_EQ(LeadingNumber32("5557771212"), 1262803916);
    EXPECT_EQ(LeadingNumber32("2147483648"), INT32_MIN);
}

struct KeyCase {
    const char* text;
    std::int64_t key;
};

TEST(DateTimeSortKey, FollowsEveryWordRule) {
    // Keys read as year, two-digit month, day, hour, minute, second. Month names give a month
    // counted from zero, Mar as 02 and Jan as 00, while the X/Y/Z form keeps the month as written
    // (3/15 gives 0315). A PM hour adds 12, so 02 PM becomes 14.
    const KeyCase cases[] = {
        {"none", 0},
        {"Mon Mar 03 2008 (02:15:30 PM)", 20080203141530},
        {"Thu Jan 31 2008 (09:41:05 PM)", 20080031214105},
        {"Thu Jan 31 2008 (09:41:05 AM)", 20080031094105},
        {"Mon Mar 03 2008 (02:15:30PM)", 20080203141530},  // PM against the seconds
        {"Mon Mar 03 2008 (02:15:30pm)", 20080203141530},
        {"3/15/2008 14:30:00", 20080315143000},  // 24-hour clock kept as written
        {"Dec 25 1999 23:59:59", 19991125235959},
        {"december 1 2001 x", 20011101000000},  // month name: first three letters, any case
        {"3/15/2008 1:00", 0},                  // 14 bytes
        {"3/15/2008 1:00 ", 20080315000000},    // 15 bytes; "1:00" lacks a second ':'
        {"3//2008 1:2:3 Zzz", 10203},           // X/Y/Z with empty Y: ignored
        {"/3/2008 1:2:3 Zzz", 10203},           // empty X: ignored
        {"3/15/ 1:2:3 Zzz x", 315010203},       // empty Z: year 0
        {"1:00:00 2:00:00 x", 30000},           // hours add up
        {"-1/02/2008 x long", 2008},            // the key ends at the minus of a field
        {"Tue Feb 29 2000 (12:00:00 PM)", 20000129120000},
        {"Tue Feb 29 2000 (12:00:00 AM)", 20000129000000},
        {"Tue Feb 29 2000 (12:30:15AM)", 20000129003015},
        {"Tue Feb 29 2000 (12:30:15PM)", 20000129123015},
        {"Tue Feb 29 2000 12:30:15", 20000129123015},  // no AM/PM: 24-hour clock
        {"Tue Feb 29 2000 (12:30:15 am)", 20000129003015},
    };
    // The text goes into the failure message, so a wrong key names its input.
    for (const auto& c : cases) EXPECT_EQ(DateTimeSortKey(c.text), c.key) << c.text;
}

TEST(DateTimeSortKey, CountsLengthLimitsInBytes) {
    std::string base = "Mon Mar 03 2008 (02:15:30 PM)";  // 29 bytes
    // Pads the 29-byte time with spaces to exactly 50 and to 51 bytes; the key is 0 above 50
    // bytes.
    std::string fifty = base + std::string(50 - base.size(), ' ');
    std::string fiftyOne = base + std::string(51 - base.size(), ' ');
    EXPECT_EQ(DateTimeSortKey(fifty), 20080203141530);
    EXPECT_EQ(DateTimeSortKey(fiftyOne), 0);
    std::string fourteen = "Jan 2 2008 x12";
    ASSERT_EQ(fourteen.size(), 14u);
    EXPECT_EQ(DateTimeSortKey(fourteen), 0);
    // At 15 bytes the text is read, and Jan 2 2008 gives month 00, day 02, with no time.
    EXPECT_EQ(DateTimeSortKey(fourteen + " "), 20080002000000);
}

// 12 AM must come before 1 AM and 12 PM before 1 PM, so the twelfth hour counts as 0 in the
// morning and stays 12 in the afternoon.
TEST(CompareDateTime, OrdersTheTwelfthHourOfEachHalfDay) {
    // In clock order across a day and midnight.
    const char* ordered[] = {
        "Tue Feb 28 2000 (11:59:59 PM)", "Tue Feb 29 2000 (12:00:00 AM)",
        "Tue Feb 29 2000 (12:59:59 AM)", "Tue Feb 29 2000 (01:00:00 AM)",
        "Tue Feb 29 2000 (11:59:59 AM)", "Tue Feb 29 2000 (12:00:00 PM)",
        "Tue Feb 29 2000 (12:59:59 PM)", "Tue Feb 29 2000 (01:00:00 PM)",
        "Tue Feb 29 2000 (11:59:59 PM)",
    };
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(CompareDateTime(ordered[i], ordered[i + 1]), 0) << ordered[i];
        EXPECT_GT(CompareDateTime(ordered[i + 1], ordered[i]), 0) << ordered[i];
    }
    // "none" has key 0, so it sorts before any real call time.
    EXPECT_LT(CompareDateTime("none", ordered[0]), 0);
    EXPECT_EQ(CompareDateTime("none", ""), 0);
}

TEST(SortTypeFromInt, UnknownTypesSortAsText) {
    EXPECT_EQ(SortTypeFromInt(0), sortText);
    EXPECT_EQ(SortTypeFromInt(1), sortNumber);
    EXPECT_EQ(SortTypeFromInt(2), sortDateTime);
    EXPECT_EQ(SortTypeFromInt(3), sortText);
    // Anything outside 0 to 2, negative values included, falls back to text.
    EXPECT_EQ(SortTypeFromInt(-1), sortText);
}

// Random tables full of ties, awkward numbers and real call-time texts.
class RandomTable {
public:
    // A fixed seed gives the same table on every run, so a failing seed can be repeated.
    explicit RandomTable(unsigned seed) : m_rng(seed) {}

    std::vector<SortRow> Make(std::size_t n) {
        std::vector<SortRow> rows(n);
        for (std::size_t i = 0; i < n; ++i) {
            rows[i].texts = {Name(), Number(), Time()};
            // Data starts at 1000 so that subtracting 1000 gives the row's index in the unsorted
            // table.
            rows[i].data = 1000 + i;  // unique: identifies the row
        }
        return rows;
    }

private:
    // Uniform over 0 to n-1; n must be at least 1.
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng);
    }

    std::string Name() {
        // Case variants of one name, an empty name and a name with a multi-byte letter give many
        // text ties and bytes above 0x7F.
        static const char* names[] = {"alice",      "Alice", "ALICE", "Bob",    "bob",
                                      "_x",         "ax",    "AX",    "(none)", "",
                                      "Zo\xC3\xAB", "zo",    "Friend"};
        return names[Pick(std::size(names))];
    }
    std::string Number() {
        // Numbers that tie once leading zeros, spaces and signs are read, plus values that do not
        // fit 32 or 64 bits.
        static const char* numbers[] = {"5557771212",
                                        "5557771213",
                                        "555",
                                        "0555",
                                        "  555",
                                        "(555) 123",
                                        "555-1234",
                                        "-3",
                                        "+3",
                                        "",
                                        "4294967296",
                                        "0",
                                        "99999999999999999999"};
        return numbers[Pick(std::size(numbers))];
    }
    std::string Time() {
        // About one time in six is "none", and one in ten of the rest uses the slash form with a
        // 24-hour clock.
        if (Pick(6) == 0) return "none";
        if (Pick(10) == 0) return "3/15/2008 14:30:00";
        // A few days with coarse minutes: many equal times.
        std::time_t t = 1204550000 + static_cast<std::time_t>(Pick(4)) * 86400 +
                        static_cast<std::time_t>(Pick(48)) * 1800;
        std::tm tm{};
        // Formatted in UTC with a 12-hour clock and AM/PM, the same shape as the list's call
        // times.
        gmtime_r(&t, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "%a %b %d %Y (%I:%M:%S %p)", &tm);
        return buf;
    }

    std::mt19937 m_rng;
};

std::vector<std::uintptr_t> DataOf(const std::vector<SortRow>& rows) {
    std::vector<std::uintptr_t> d;
    for (const auto& r : rows) d.push_back(r.data);
    return d;
}

TEST(SortRows, GivesTheNeighbourExchangeOrderOnRandomTables) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        RandomTable gen(seed);
        // Sizes run from 0 to 89: every seventh seed is empty, and otherwise (seed * 37) % 90,
        // e.g. seed 1 gives 37 rows.
        const std::size_t n = seed % 7 == 0 ? 0 : (seed * 37) % 90;
        std::vector<SortRow> start = gen.Make(n);
        for (int column = 0; column < 3; ++column) {
            for (SortType type : {sortText, sortNumber, sortDateTime}) {
                for (bool ascending : {true, false}) {
                    std::vector<SortRow> fast = start;
                    std::vector<SortRow> slow = start;
                    SortRows(fast, column, type, ascending);
                    // The reference sort reports n(n-1)/2 for two or more rows, e.g. 666 for 37
                    // rows, and 0 for fewer than two.
                    std::uint64_t count = NeighbourExchangeSortRows(slow, column, type, ascending);
                    ASSERT_EQ(count, n < 2 ? 0 : n * (n - 1) / 2);
                    ASSERT_EQ(DataOf(fast), DataOf(slow))
                        << "seed " << seed << " column " << column << " type " << type
                        << (ascending ? " ascending" : " descending");
                    // Each row's texts must still be those of the starting row its data points to,
                    // so texts and data moved together.
                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_EQ(fast[i].texts, start[fast[i].data - 1000].texts);
                }
            }
        }
    }
}

TEST(SortRows, RepeatedClicksChainLikeTheList) {
    // Sorting an already sorted table again, by another column or the other
    // way, starts from the current order each time.
    RandomTable gen(4242);
    // 120 rows, so ties are common and every sort depends on the order the one before it left.
    std::vector<SortRow> fast = gen.Make(120);
    std::vector<SortRow> slow = fast;
    const struct {
        int column;
        SortType type;
        bool ascending;
    } clicks[] = {
        {2, sortDateTime, true}, {2, sortDateTime, false}, {0, sortText, true},
        {1, sortNumber, true},   {1, sortNumber, false},   {0, sortText, false},
    };
    for (const auto& c : clicks) {
        SortRows(fast, c.column, c.type, c.ascending);
        NeighbourExchangeSortRows(slow, c.column, c.type, c.ascending);
        // Both copies start each click from their own previous result, so a stability difference
        // at any click shows up from then on.
        ASSERT_EQ(DataOf(fast), DataOf(slow)) << "column " << c.column;
    }
}

TEST(SortRows, EqualRowsKeepTheirOrderInBothDirections) {
    std::vector<SortRow> rows;
    const char* names[] = {"b", "A", "a", "B", "a"};
    // Data is the starting index: b is 0, A is 1, a is 2, B is 3, and the second a is 4.
    for (std::size_t i = 0; i < std::size(names); ++i) rows.push_back({{names[i]}, i});
    std::vector<SortRow> up = rows;
    SortRows(up, 0, sortText, true);
    // Ascending puts A, a, a (1, 2, 4) before b, B (0, 3), each tie group in starting order.
    EXPECT_EQ(DataOf(up), (std::vector<std::uintptr_t>{1, 2, 4, 0, 3}));
    std::vector<SortRow> down = rows;
    SortRows(down, 0, sortText, false);
    // Descending puts the b group first, but ties keep their starting order, so this is not the
    // ascending result reversed.
    EXPECT_EQ(DataOf(down), (std::vector<std::uintptr_t>{0, 3, 1, 2, 4}));
}

TEST(SortedOrder, SortsDatesAndNumbersAscendingAndDescending) {
    std::vector<std::string_view> dates = {"Mon Mar 03 2008 (02:15:30 PM)", "none",
                                           "Mon Mar 03 2008 (12:15:30 AM)",
                                           "Mon Mar 03 2008 (12:15:30 PM)"};
    // Keys: "none" (index 1) is 0, then 12:15 AM (2), 12:15 PM (3) and 02:15 PM (0).
    EXPECT_EQ(SortedOrder(dates, sortDateTime, true), (std::vector<std::size_t>{1, 2, 3, 0}));
    EXPECT_EQ(SortedOrder(dates, sortDateTime, false), (std::vector<std::size_t>{0, 3, 2, 1}));
    std::vector<std::string_view> numbers = {"5557771212", "999", "(555)", "-4", "5557771212"};
    // "(555)" counts as 0, so it lands between -4 and 999; the two equal large numbers keep 0
    // before 4 in both directions.
    EXPECT_EQ(SortedOrder(numbers, sortNumber, true), (std::vector<std::size_t>{3, 2, 1, 0, 4}));
    EXPECT_EQ(SortedOrder(numbers, sortNumber, false), (std::vector<std::size_t>{0, 4, 1, 2, 3}));
    EXPECT_TRUE(SortedOrder({}, sortText, true).empty());
}

}  // namespace
