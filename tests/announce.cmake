belvox_test(announce_text_test SOURCES announce_text_test.cpp LABELS core)
belvox_test(announce_voice_test SOURCES announce_voice_test.cpp LABELS core)
belvox_test(announce_handler_test SOURCES announce_handler_test.cpp LABELS core)

belvox_test(announce_cli_test SOURCES announce_cli_test.cpp LABELS core)
add_dependencies(announce_cli_test belvox-cli)
