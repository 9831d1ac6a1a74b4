# The application `tallowbox`: the GTK 3 + WebKitGTK 4.1 shell over the native libraries (tallowbox_app and below), with the page
# (cmake/page.cmake) compiled into the program.

pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)

# Everything of the shell but the start-up code, shared by the application and its probe.
list(FILTER SHELL_SOURCES EXCLUDE REGEX "/src/shell/(main|run_app|probe)\\.cpp$")
add_library(tallowbox_shell STATIC ${SHELL_SOURCES})
tallowbox_include_root(shell shell_root)
target_include_directories(tallowbox_shell PUBLIC ${shell_root})
target_link_libraries(tallowbox_shell PUBLIC tallowbox_app tallowbox_page_assets PkgConfig::WEBKIT)

add_executable(tallowbox src/shell/main.cpp src/shell/run_app.cpp)
target_link_libraries(tallowbox PRIVATE tallowbox_shell)

# The same program with a test hook that runs a script in the page and prints its answer; only
# the display tests use it.
add_executable(tallowbox-shell-probe src/shell/main.cpp src/shell/run_app.cpp src/shell/probe.cpp)
target_compile_definitions(tallowbox-shell-probe PRIVATE TALLOWBOX_SHELL_PROBE)
target_link_libraries(tallowbox-shell-probe PRIVATE tallowbox_shell)

# Tests that need a display run under a virtual one.
enable_testing()
add_test(NAME shell.display
  COMMAND xvfb-run -a -s "-screen 0 1440x900x24" bash ${PROJECT_SOURCE_DIR}/tests/shell/display_test.sh
          $<TARGET_FILE:tallowbox-shell-probe> $<TARGET_FILE:tallowbox> ${PROJECT_SOURCE_DIR}/tests/shell)
set_tests_properties(shell.display PROPERTIES TIMEOUT 300)

# The baseline of bench/shell_startup: the same page in a bare WebKitGTK window.
if(TALLOWBOX_BENCH)
  add_executable(tallowbox-bench-baseline tools/bench_baseline.cpp)
  target_link_libraries(tallowbox-bench-baseline PRIVATE tallowbox_shell)
endif()
