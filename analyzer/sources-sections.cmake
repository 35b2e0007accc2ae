# The report sections between the page header and the listing: warnings, hierarchies and
# cross-references.
add_library(analyzer_sections STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sections_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections_warnings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections_hierarchy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections_xref.cpp)
target_include_directories(analyzer_sections PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(analyzer_sections PUBLIC analyzer_core platform)
