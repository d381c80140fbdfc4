# The names of common/file_names.h as MOX_<NAME>_PATH (MOX_PLAYERS_PATH, MOX_GAME_PATH, …),
# for the install rules, the start command and the browser's package; included by the
# top-level build and the browser's.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/file_names.h name_rows REGEX "^constexpr char k")
set(shell_names "")
set(MOX_FILE_NAMES_JS "")  # the same as the entries of a JavaScript object, for the browser's module
foreach(row IN LISTS name_rows)
  string(REGEX MATCH "k([A-Za-z]+)Path\\[\\] = \"([^\"]+)\"" match "${row}")
  string(TOUPPER ${CMAKE_MATCH_1} name)
  set(MOX_${name}_PATH ${CMAKE_MATCH_2})
  string(APPEND shell_names "MOX_${name}_PATH='${CMAKE_MATCH_2}'\n")
  string(APPEND MOX_FILE_NAMES_JS "'${CMAKE_MATCH_1}': '${CMAKE_MATCH_2}', ")
endforeach()
# The same names for the scripts (scripts/run.sh), which source this file of the build folder.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/file_names.sh CONTENT "${shell_names}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/file_names.h)
