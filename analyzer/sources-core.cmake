# The analysis core of MIRNAN: scanner and file loop, tables, reserved and external symbols,
# scope analysis and the final passes.
add_library(analyzer_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reserved.cpp
  ${CMAKE_CURRENT_LIST_DIR}/externals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/final.cpp)
target_include_directories(analyzer_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(analyzer_core PUBLIC platform)

# The list of newer built-in functions goes into the distribution folder.
add_custom_target(analyzer_external_sym ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_LIST_DIR}/EXTERNAL.SYM
          ${MIRN_BIN_DIR}/EXTERNAL.SYM
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/EXTERNAL.SYM)
add_dependencies(analyzer_core analyzer_external_sym)
