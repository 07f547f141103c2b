# Installation of the programs and the Debian package (cpack -G DEB). The data files install
# themselves (data/CMakeLists.txt); an installed program keeps the user's own files in
# ~/.local/share/tavik/ (app/config/program_dir.h).
include(GNUInstallDirs)

foreach(program tavik tavik-cli)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

set(CPACK_PACKAGE_NAME tavik)
set(CPACK_PACKAGE_VENDOR "The Tavik developers")
set(CPACK_PACKAGE_CONTACT "The Tavik developers <tavik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse code receiving trainer")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tavik sends practice text as Morse code and shows it when it has been heard:\n"
    "random letter groups in a learning order, random grid squares, and random lines\n"
    "of word, phrase and QSO files, at 5 to 40 words per minute with Farnsworth\n"
    "spacing, with spoken character names and WAV recording. tavik is the desktop\n"
    "program, tavik-cli the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link give the Depends (dpkg-shlibdeps, package dpkg-dev). The Help
# command opens the help page in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

include(CPack)
