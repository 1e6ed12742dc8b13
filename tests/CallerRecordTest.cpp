// The caller record's field writers and the two table rules.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RecordsTestSupport.h"
#include "records/CallerRecord.h"

using records_test::MakeRecord;

TEST(CallerRecord, NewRecordIsZeroFilled) {
    auto r = NewCallerRecord();
    const auto* bytes = reinterpret_cast<const unsigned char*>(r.get());
    for (std::size_t i = 0; i < sizeof(CallerRecord); ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(CallerRecord, SetRecordFieldKeepsTerminatorAndWholeCharacters) {
    struct Case {
        std::string text;
        std::string stored;  // what the 25-byte number field holds
    };
    const std::string ascii24(24, '7');
    const std::vector<Case> cases = {
        {"", ""},
        {"5551234", "5551234"},
        {ascii24, ascii24},
        {ascii24 + "8", ascii24},
        // "é" is C3 A9: 23 ASCII + é needs 25 bytes, so é is left out whole.
        {std::string(23, 'a') + "\xC3\xA9", std::string(23, 'a')},
        {std::string(22, 'a') + "\xC3\xA9", std::string(22, 'a') + "\xC3\xA9"},
        // A 4-byte character that would straddle the limit.
        {std::string(21, 'a') + "\xF0\x9F\x93\x9E", std::string(21, 'a')},
        {std::string(20, 'a') + "\xF0\x9F\x93\x9E", std::string(20, 'a') + "\xF0\x9F\x93\x9E"},
    };
    for (const auto& c : cases) {
        auto r = NewCallerRecord();
        std::memset(r->szPhoneNumber, 'X', sizeof r->szPhoneNumber);
        std::memset(r->szCallTime, 'Y', sizeof r->szCallTime);
        SetRecordField(r->szPhoneNumber, c.text);
        EXPECT_EQ(FieldText(r->szPhoneNumber), c.stored) << c.text;
        // Zero-filled behind the text, and nothing written into the next field.
        for (std::size_t i = c.stored.size(); i < sizeof r->szPhoneNumber; ++i) {
            EXPECT_EQ(r->szPhoneNumber[i], '\0') << c.text << " at " << i;
        }
        EXPECT_EQ(r->szCallTime[0], 'Y');
    }
}

TEST(CallerRecord, FieldTextStopsAtWidth) {
    auto r = NewCallerRecord();
    std::memset(r->szPhoneNumber, '9', sizeof r->szPhoneNumber);
    EXPECT_EQ(FieldText(r->szPhoneNumber).size(), sizeof r->szPhoneNumber);
}

TEST(CallerRecord, FindContactTable) {
    CallerTable book;
    book.push_back(MakeRecord("Short", "", "555", ""));
    book.push_back(MakeRecord("Long", "", "5557771212", ""));
    book.push_back(MakeRecord("Office", "", "4000", ""));
    book.push_back(MakeRecord("Anyone", "", "", ""));
    CallerTable noEmpty;
    noEmpty.push_back(MakeRecord("Long", "", "5557771212", ""));
    noEmpty.push_back(MakeRecord("Office", "", "4000", ""));

    struct Case {
        const CallerTable* table;
        std::string caller;
        const char* expected;  // name, or nullptr for none
    };
    const std::vector<Case> cases = {
        // Table order alone breaks ties: the shorter number comes first.
        {&book, "5557771212", "Short"},
        {&noEmpty, "5557771212", "Long"},
        {&noEmpty, "+15557771212", "Long"},        // number with a prefix
        {&noEmpty, "office-4000-desk", "Office"},  // number inside a user name
        {&noEmpty, "400", nullptr},                // only part of the number
        {&noEmpty, "", nullptr},
        // An empty number matches every caller.
        {&book, "123", "Anyone"},
        {&book, "", "Anyone"},
    };
    for (const auto& c : cases) {
        CallerRecord* found = FindContact(*c.table, c.caller);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr) << c.caller;
        } else {
            ASSERT_NE(found, nullptr) << c.caller;
            EXPECT_EQ(FieldText(found->szName), c.expected) << c.caller;
        }
    }
    CallerTable empty;
    EXPECT_EQ(FindContact(empty, "5551234"), nullptr);
}

TEST(CallerRecord, FindContactReturnsTheTablesOwnRecord) {
    CallerTable book;
    book.push_back(MakeRecord("A", "", "1", ""));
    book.push_back(MakeRecord("B", "", "2", ""));
    EXPECT_EQ(FindContact(book, "x2x"), book[1].get());
}

TEST(CallerRecord, AppendCallLogEntryKeepsTheNewestThousand) {
    struct Case {
        std::size_t before;
        std::size_t after;
        std::string firstNumber;  // the oldest entry left
    };
    // Entries are numbered by arrival, 0 first.
    const std::vector<Case> cases = {
        {0, 1, "0"},
        {999, 1000, "0"},
        {1000, 1000, "1"},    // the thousand-and-first drops the oldest
        {1500, 1000, "501"},  // a longer table from a foreign file comes down to the limit
    };
    for (const auto& c : cases) {
        CallerTable log;
        for (std::size_t i = 0; i < c.before; ++i) {
            log.push_back(MakeRecord("(none)", "", std::to_string(i), ""));
        }
        auto entry = MakeRecord("(none)", "", std::to_string(c.before), "");
        CallerRecord* added = entry.get();
        AppendCallLogEntry(log, std::move(entry));
        ASSERT_EQ(log.size(), c.after) << c.before;
        EXPECT_EQ(log.back().get(), added);
        EXPECT_EQ(FieldText(log.front()->szPhoneNumber), c.firstNumber) << c.before;
        // Arrival order is kept.
        for (std::size_t i = 1; i < log.size(); ++i) {
            ASSERT_EQ(std::stoul(std::string(FieldText(log[i]->szPhoneNumber))),
                      std::stoul(std::string(FieldText(log[i - 1]->szPhoneNumber))) + 1);
        }
    }
    static_assert(CALL_LOG_LIMIT == 1000);
}

TEST(CallerRecord, AppendCallLogEntryIgnoresNull) {
    CallerTable log;
    AppendCallLogEntry(log, nullptr);
    EXPECT_TRUE(log.empty());
}
