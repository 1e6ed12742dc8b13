belvox_test(shell_templates_test SOURCES shell_templates_test.cpp LABELS core)

if(BELVOX_GUI)
    belvox_test(shell_dialog_builder_test
        SOURCES shell_dialog_builder_test.cpp qt_test_main.cpp
        LIBS belvox_gui LABELS gui GUI)
endif()
