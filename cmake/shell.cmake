# The application `tallowbox`: the GTK 3 + WebKitGTK 4.1 shell over tallowbox_core, with the page
# built from frontend/ and compiled into the program.

pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)

# The page: frontend/ -> dist/ through Vite (content-hashed module names), and the test build that
# the test host serves -> dist-e2e/. setup.sh installs the page's packages with `npm ci`.
find_program(NPX npx REQUIRED)
set(FRONTEND_DIR ${PROJECT_SOURCE_DIR}/frontend)
set(FRONTEND_DIST ${CMAKE_BINARY_DIR}/frontend/dist)
set(FRONTEND_DIST_E2E ${CMAKE_BINARY_DIR}/frontend/dist-e2e)
file(GLOB_RECURSE FRONTEND_INPUTS CONFIGURE_DEPENDS ${FRONTEND_DIR}/src/* ${FRONTEND_DIR}/public/*)
list(APPEND FRONTEND_INPUTS ${FRONTEND_DIR}/index.html ${FRONTEND_DIR}/session.html
  ${FRONTEND_DIR}/vite.config.ts ${FRONTEND_DIR}/package-lock.json)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/frontend/dist.stamp
  COMMAND ${NPX} vite build --logLevel warn --mode production --outDir ${FRONTEND_DIST} --emptyOutDir
  COMMAND ${NPX} vite build --logLevel warn --mode e2e --outDir ${FRONTEND_DIST_E2E} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/frontend/dist.stamp
  WORKING_DIRECTORY ${FRONTEND_DIR}
  DEPENDS ${FRONTEND_INPUTS}
  COMMENT "Building the page"
  VERBATIM)

# The page's files, compiled into the program (cmake/embed_page.cmake).
tallowbox_embed_page(tallowbox_page_assets ${FRONTEND_DIST} ${CMAKE_BINARY_DIR}/frontend/dist.stamp)
# The test build for the test host: it takes the outside-service origins from the injected settings.
tallowbox_embed_page(tallowbox_page_assets_e2e ${FRONTEND_DIST_E2E} ${CMAKE_BINARY_DIR}/frontend/dist.stamp)

# Everything of the shell but the start-up code, shared by the application and its probe.
list(FILTER SHELL_SOURCES EXCLUDE REGEX "/src/shell/(main|run_app|probe)\\.cpp$")
add_library(tallowbox_shell STATIC ${SHELL_SOURCES})
target_link_libraries(tallowbox_shell PUBLIC tallowbox_core tallowbox_page_assets PkgConfig::WEBKIT)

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
