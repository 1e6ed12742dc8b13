# A program that prints its own call-log path, run by the tests from odd places.
add_executable(records_exe_probe records_exe_probe.cpp)
target_link_libraries(records_exe_probe PRIVATE belvox_core)

belvox_test(records_test
    SOURCES CallerRecordTest.cpp DataFilesTest.cpp DataFilesFaultTest.cpp
    LABELS core)
add_dependencies(records_test records_exe_probe)
target_compile_definitions(records_test PRIVATE BELVOX_EXE_PROBE="$<TARGET_FILE:records_exe_probe>")

belvox_test(records_cli_test
    SOURCES RecordsCliTest.cpp
    LABELS core)
add_dependencies(records_cli_test belvox-cli)
