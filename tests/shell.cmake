belvox_test(shell_templates_test SOURCES shell_templates_test.cpp LABELS core)
belvox_test(shell_startup_test SOURCES shell_startup_test.cpp LABELS core)
belvox_test(shell_autostart_test SOURCES shell_autostart_test.cpp LABELS core)

if(BELVOX_GUI)
    belvox_test(shell_dialog_builder_test
        SOURCES shell_dialog_builder_test.cpp qt_test_main.cpp
        LIBS belvox_gui LABELS gui GUI)
endif()

if(BELVOX_GUI)
    belvox_test(shell_main_window_test
        SOURCES shell_main_window_test.cpp qt_test_main.cpp
        LIBS belvox_gui LABELS gui GUI)
endif()

if(BELVOX_GUI)
    belvox_test(shell_single_copy_test
        SOURCES shell_single_copy_test.cpp qt_test_main.cpp
        LIBS belvox_gui LABELS gui GUI)
    add_dependencies(shell_single_copy_test belvox)
endif()
