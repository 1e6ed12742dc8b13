belvox_test(views_sort_test SOURCES views_sort_test.cpp LABELS core)
belvox_test(views_templates_test SOURCES views_templates_test.cpp LABELS core)

if(BELVOX_GUI)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    belvox_test(views_list_test
        SOURCES views_list_test.cpp qt_test_main.cpp
        LIBS belvox_gui Qt6::Test LABELS gui GUI)
endif()
if(BELVOX_GUI)
    belvox_test(views_dialogs_test
        SOURCES views_dialogs_test.cpp qt_test_main.cpp
        LIBS belvox_gui Qt6::Test LABELS gui GUI)
endif()

belvox_test(views_cli_test SOURCES views_cli_test.cpp LABELS core)
add_dependencies(views_cli_test belvox-cli)

if(BELVOX_GUI)
    belvox_test(views_main_window_test
        SOURCES views_main_window_test.cpp qt_test_main.cpp
        LIBS belvox_gui Qt6::Test LABELS gui GUI)
endif()
