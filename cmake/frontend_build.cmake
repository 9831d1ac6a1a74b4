# Builds the page without a bundler: copies public/ as it is, gives the modules and the style sheet
# content-hashed names under assets/, and points the pages and the imports at those names.
#
#   cmake -DSOURCE=<frontend folder> -DOUTPUT=<dist folder> -P frontend_build.cmake

set(leaves_first styles.css shared.js main.js session.js)
set(pages index.html session.html)

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}/assets")
file(COPY "${SOURCE}/public/" DESTINATION "${OUTPUT}")

set(renamed "")
foreach(name IN LISTS leaves_first)
  file(READ "${SOURCE}/src/${name}" content)
  foreach(pair IN LISTS renamed)
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    string(REPLACE "\"./${from}\"" "\"./${to}\"" content "${content}")
  endforeach()
  string(SHA256 digest "${content}")
  string(SUBSTRING "${digest}" 0 8 short)
  string(REGEX REPLACE "\\.[^.]+$" "" stem "${name}")
  string(REGEX MATCH "\\.[^.]+$" extension "${name}")
  set(hashed "${stem}-${short}${extension}")
  file(WRITE "${OUTPUT}/assets/${hashed}" "${content}")
  list(APPEND renamed "${name}|${hashed}")
endforeach()

foreach(page IN LISTS pages)
  file(READ "${SOURCE}/${page}" content)
  foreach(pair IN LISTS renamed)
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    string(REPLACE "\"/src/${from}\"" "\"/assets/${to}\"" content "${content}")
  endforeach()
  if(content MATCHES "\"/src/")
    message(FATAL_ERROR "${page} refers to a source file that the build does not produce")
  endif()
  file(WRITE "${OUTPUT}/${page}" "${content}")
endforeach()
