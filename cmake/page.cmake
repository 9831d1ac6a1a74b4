# The page: frontend/ -> dist/ through Vite (content-hashed module names), and the test build that
# the test host serves -> dist-e2e/, both after the type check (Vite only strips the types).
# setup.sh installs the page's packages with `npm ci`.
find_program(NPX npx REQUIRED)
set(FRONTEND_DIR ${PROJECT_SOURCE_DIR}/frontend)
set(FRONTEND_DIST ${CMAKE_BINARY_DIR}/frontend/dist)
set(FRONTEND_DIST_E2E ${CMAKE_BINARY_DIR}/frontend/dist-e2e)
file(GLOB_RECURSE FRONTEND_INPUTS CONFIGURE_DEPENDS ${FRONTEND_DIR}/src/* ${FRONTEND_DIR}/public/*)
list(APPEND FRONTEND_INPUTS ${FRONTEND_DIR}/index.html ${FRONTEND_DIR}/session.html
  ${FRONTEND_DIR}/vite.config.ts ${FRONTEND_DIR}/tsconfig.json ${FRONTEND_DIR}/package-lock.json)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/frontend/dist.stamp
  COMMAND ${NPX} tsc --noEmit -p .
  COMMAND ${NPX} vite build --logLevel warn --mode production --outDir ${FRONTEND_DIST} --emptyOutDir
  COMMAND ${NPX} vite build --logLevel warn --mode e2e --outDir ${FRONTEND_DIST_E2E} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/frontend/dist.stamp
  WORKING_DIRECTORY ${FRONTEND_DIR}
  DEPENDS ${FRONTEND_INPUTS}
  COMMENT "Building the page"
  VERBATIM)

# The application carries the release build; the test host carries the test build.
tallowbox_embed_page(tallowbox_page_assets ${FRONTEND_DIST} ${CMAKE_BINARY_DIR}/frontend/dist.stamp)
tallowbox_embed_page(tallowbox_page_assets_e2e ${FRONTEND_DIST_E2E} ${CMAKE_BINARY_DIR}/frontend/dist.stamp)
