# The desktop program's start-up figure is taken by bench/shell_startup.sh;
# this empty Qt window is its reference.
if(BELVOX_GUI)
    add_executable(shell_bare_window shell_bare_window.cpp)
    target_link_libraries(shell_bare_window PRIVATE Qt6::Widgets)
endif()
