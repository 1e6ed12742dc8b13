belvox_test(records_test
    SOURCES CallerRecordTest.cpp DataFilesTest.cpp
    LABELS core)
