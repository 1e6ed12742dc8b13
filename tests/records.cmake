belvox_test(records_test
    SOURCES CallerRecordTest.cpp DataFilesTest.cpp DataFilesFaultTest.cpp
    LABELS core)

belvox_test(records_cli_test
    SOURCES RecordsCliTest.cpp
    LABELS core)
add_dependencies(records_cli_test belvox-cli)
target_compile_definitions(records_cli_test PRIVATE BELVOX_CLI="$<TARGET_FILE:belvox-cli>")
