# SPDX-License-Identifier: GPL-3.0-or-later
# Installation of the programs. The data files, manual pages and desktop files install
# themselves (data/CMakeLists.txt); the Debian package is built from debian/ with
# dpkg-buildpackage.
include(GNUInstallDirs)

foreach(program tavik tavik-cli)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
