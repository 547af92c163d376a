# Writes the package's copyright file in the Debian machine-readable format
# from LICENSE, so that the holder and the terms are written down once: the
# "Copyright (c) ..." line gives the holder, the text after it the terms.
#
#   cmake -DLICENSE=LICENSE -DOUTPUT=copyright -DNAME=Name
#         -DCONTACT="Name <address>" -P DebianCopyright.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required LICENSE OUTPUT NAME CONTACT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "DebianCopyright.cmake: -D${required}=... is needed")
  endif()
endforeach()

file(READ "${LICENSE}" text)
if(NOT text MATCHES "^MIT License\n")
  # The short name below is the one Debian gives to these terms.
  message(FATAL_ERROR "${LICENSE}: not the MIT licence; the copyright file says Expat")
endif()
if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "${LICENSE}: no \"Copyright (c) ...\" line")
endif()
set(holder "${CMAKE_MATCH_1}")

string(FIND "${text}" "${CMAKE_MATCH_0}" start)
string(LENGTH "${CMAKE_MATCH_0}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${text}" ${start} -1 terms)
string(STRIP "${terms}" terms)
# In a field's text every line starts with a blank, and an empty line is " .".
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")

file(WRITE "${OUTPUT}"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${NAME}\n"
     "Upstream-Contact: ${CONTACT}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     " ${terms}\n")
