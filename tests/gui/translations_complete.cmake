# SPDX-License-Identifier: GPL-3.0-or-later
# Runs lupdate over the desktop program's sources into a copy of each translation and fails
# when a text has no translation there (a new or changed tr() text, or a dropped one). The
# browser page's own texts (QT_TRANSLATE_NOOP in web/site/texts.js) are in the same files.
file(GLOB ts_files ${SOURCE_DIR}/qt/translations/*.ts)
file(GLOB sources ${SOURCE_DIR}/qt/*.cpp ${SOURCE_DIR}/web/site/texts.js)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
if(NOT ts_files)
    message(FATAL_ERROR "no translations in ${SOURCE_DIR}/qt/translations")
endif()
foreach(ts ${ts_files})
    get_filename_component(name ${ts} NAME)
    set(copy ${WORK_DIR}/${name})
    file(COPY_FILE ${ts} ${copy})
    execute_process(COMMAND ${LUPDATE} -I ${SOURCE_DIR} ${sources} -locations none -ts ${copy}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "lupdate failed:\n${out}")
    endif()
    file(STRINGS ${copy} untranslated REGEX "type=\"(unfinished|vanished|obsolete)\"")
    if(untranslated)
        file(READ ${copy} text)
        string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*<translation type=\"(unfinished|vanished|obsolete)\""
            entries "${text}")
        string(REPLACE ";" "\n" entries "${entries}")
        message(FATAL_ERROR "${name} is not up to date with the sources:\n${entries}\n"
            "Run the build target tavik_lupdate and translate the new texts.")
    endif()
endforeach()
