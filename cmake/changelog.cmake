# The releases of CHANGELOG.md, the one place where a version is written: a
# release entry is a heading "## [VERSION] - YYYY-MM-DD" and what follows it
# up to the next heading of that level, its items ("- ", continued by lines
# indented two blanks) under "### " headings. The newest entry gives the
# program its version and release date; every entry gives one of the Debian
# package's changelog.

# Sets `prefix`_VERSIONS and `prefix`_DATES to the releases' versions and
# dates, newest first, and `prefix`_ENTRY_<version> to each one's text.
function(marbrook_read_changelog file prefix)
  file(READ ${file} text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(heading_pattern "\n## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\n")
  string(REGEX MATCHALL "${heading_pattern}" headings "\n${text}")
  if(NOT headings)
    message(FATAL_ERROR "${file}: no release entry \"## [VERSION] - YYYY-MM-DD\"")
  endif()
  set(versions)
  set(dates)
  foreach(heading IN LISTS headings)
    string(REGEX MATCH "${heading_pattern}" _ "${heading}")
    set(version ${CMAKE_MATCH_1})
    list(APPEND versions ${version})
    list(APPEND dates ${CMAKE_MATCH_2})
    # The entry: from after its heading to the next heading of its level.
    string(FIND "\n${text}" "${heading}" start)
    string(LENGTH "${heading}" length)
    math(EXPR start "${start} + ${length} - 1")
    string(SUBSTRING "${text}" ${start} -1 entry)
    string(FIND "${entry}" "\n## " end)
    string(SUBSTRING "${entry}" 0 ${end} entry)
    set(${prefix}_ENTRY_${version} "${entry}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_VERSIONS ${versions} PARENT_SCOPE)
  set(${prefix}_DATES ${dates} PARENT_SCOPE)
endfunction()

# A release entry's items in the form of a Debian changelog's: "  * " before
# an item, four blanks before each line that continues it, without the
# "### " headings and the Markdown's code quotes. Fails where a line is none
# of these, or would be longer than lintian allows.
function(marbrook_debian_items entry out_var)
  string(STRIP "${entry}" items)
  string(REGEX REPLACE "(^|\n)### [^\n]*" "" items "${items}")
  string(REGEX REPLACE "\n\n+" "\n" items "${items}")
  string(STRIP "${items}" items)
  string(REGEX REPLACE "(^|\n)- " "\\1  * " items "${items}")
  string(REGEX REPLACE "(^|\n)  ([^ *\n])" "\\1    \\2" items "${items}")
  string(REPLACE "`" "" items "${items}")
  if(items MATCHES "(^|\n)([^ ][^\n]*)")
    message(FATAL_ERROR "CHANGELOG.md: a release entry holds a line that is no item: ${CMAKE_MATCH_2}")
  endif()
  set(rest "${items}\n")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" end)
    string(SUBSTRING "${rest}" 0 ${end} line)
    string(LENGTH "${line}" length)
    if(length GREATER 80)
      message(FATAL_ERROR "CHANGELOG.md: a release entry's line would be longer than 80 characters in the Debian changelog: ${line}")
    endif()
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
  endwhile()
  set(${out_var} "${items}" PARENT_SCOPE)
endfunction()
