# Writes the Debian changelog of the package from CHANGELOG.md: one entry
# for each released section ("## [1.2.3] - 2026-12-23"), newest first, with
# the section's "### Added" and the like as bullets. The Unreleased section
# is left out. The newest version must be the project's.
#
#   cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=name
#         -DVERSION=1.2.3 -DMAINTAINER="Name <address>" -P DebianChangelog.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required CHANGELOG OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "DebianChangelog.cmake: -D${required}=... is needed")
  endif()
endforeach()

# The RFC 5322 date of a day at midnight UTC, weekday included, worked out
# here so that the changelog depends on CHANGELOG.md alone.
function(debian_date year month_digits day_digits out)
  # "08" is not a number to math().
  string(REGEX REPLACE "^0" "" month "${month_digits}")
  string(REGEX REPLACE "^0" "" day "${day_digits}")
  # Days from 1970-01-01 to the date, counting years from March so that the
  # leap day comes last (the proleptic Gregorian calendar, years after 0).
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  # 1970-01-01 was a Thursday.
  math(EXPR weekday "(${days} % 7 + 11) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  set(${out} "${weekday_name}, ${day_digits} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

set(output "")
set(entry_open FALSE)
set(newest_version "")
# Ends the entry being written with its trailer line.
macro(close_entry)
  if(entry_open)
    if(NOT entry_has_changes)
      # An entry without a change is an error in the Debian changelog.
      message(FATAL_ERROR "${CHANGELOG}: version ${entry_version} lists no change")
    endif()
    string(APPEND output "\n -- ${MAINTAINER}  ${entry_date}\n")
    set(entry_open FALSE)
  endif()
endmacro()

file(READ "${CHANGELOG}" text)
set(in_release FALSE)
set(line_number 0)
# Line by line without CMake lists, so that no character of the text matters.
while(NOT text STREQUAL "")
  string(FIND "${text}" "\n" end)
  if(end EQUAL -1)
    set(line "${text}")
    set(text "")
  else()
    string(SUBSTRING "${text}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${text}" ${next} -1 text)
  endif()
  math(EXPR line_number "${line_number} + 1")
  string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")

  if(line MATCHES "^## ")
    close_entry()
    set(in_release FALSE)
    if(line MATCHES "^## \\[([^]]+)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
      set(entry_version "${CMAKE_MATCH_1}")
      debian_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} entry_date)
      if(newest_version STREQUAL "")
        set(newest_version "${entry_version}")
      endif()
      string(APPEND output "${PACKAGE} (${entry_version}) unstable; urgency=medium\n\n")
      set(in_release TRUE)
      set(entry_open TRUE)
      set(entry_has_changes FALSE)
    elseif(NOT line MATCHES "^## \\[Unreleased\\]$")
      message(FATAL_ERROR "${CHANGELOG}:${line_number}: a version heading is "
                          "\"## [1.2.3] - YYYY-MM-DD\" or \"## [Unreleased]\": '${line}'")
    endif()
  elseif(NOT in_release OR line STREQUAL "")
    # The title, the preamble and the blank lines.
  elseif(line MATCHES "^### (.+)$")
    string(APPEND output "  * ${CMAKE_MATCH_1}:\n")
  elseif(line MATCHES "^- (.+)$")
    string(APPEND output "    - ${CMAKE_MATCH_1}\n")
    set(entry_has_changes TRUE)
  elseif(line MATCHES "^  (.+)$")
    string(APPEND output "      ${CMAKE_MATCH_1}\n")
  else()
    message(FATAL_ERROR "${CHANGELOG}:${line_number}: in a version, a line is a "
                        "\"### Kind\" heading, a \"- \" item or its indented continuation: '${line}'")
  endif()
  # The Debian lines are four columns wider and must stay under 80.
  if(in_release AND line MATCHES "^.{73}")
    message(FATAL_ERROR "${CHANGELOG}:${line_number}: too long for the Debian changelog "
                        "(72 columns at most): '${line}'")
  endif()
endwhile()
close_entry()

if(newest_version STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG}: no released version (\"## [1.2.3] - YYYY-MM-DD\")")
endif()
if(NOT newest_version STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: the newest version is ${newest_version}, "
                      "but the project's is ${VERSION}")
endif()
file(WRITE "${OUTPUT}" "${output}")
