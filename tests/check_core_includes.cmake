# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file of the core (SOURCE_DIR's layer folders below the front ends) includes a
# header of POSIX: the core reaches the operating system through platform/platform.h alone, so
# that it builds for every platform with an implementation of that header.
set(core synth text playback config history training engine session dialogs)
set(posix "unistd|fcntl|signal|poll|termios|pthread|dirent|pwd|grp|dlfcn|spawn|sched|semaphore"
    "|libgen|strings|fnmatch|glob|netdb|utime|syslog|sys/[a-z_]+|netinet/[a-z_]+|arpa/[a-z_]+")
string(JOIN "" posix ${posix})
set(found "")
foreach(folder IN LISTS core)
    file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<(${posix})\\.h>")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
            string(APPEND found "\n  ${name}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "the core includes system headers that belong behind platform/:${found}")
endif()
