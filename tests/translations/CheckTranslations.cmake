# Runs lupdate over the sources into a copy of the checked-in translation and
# fails when the copy changes (a text was added, changed or dropped without
# `cmake --build <dir> --target update_translations`), or when a text has no
# translation yet.
#   cmake -DLUPDATE=... -DTS_FILE=... -DSOURCES=... -DWORK=... -P CheckTranslations.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS_FILE} NAME)
set(copy ${WORK}/${name})
file(COPY_FILE ${TS_FILE} ${copy})
execute_process(
    COMMAND ${LUPDATE} -silent -locations none -no-obsolete
        -source-language zh_CN -target-language en ${SOURCES} -ts ${copy}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result})")
endif()
file(READ ${TS_FILE} checked_in)
file(READ ${copy} refreshed)
if(NOT checked_in STREQUAL refreshed)
    execute_process(COMMAND diff -u ${TS_FILE} ${copy})
    message(FATAL_ERROR "${name} is out of date: build the update_translations target")
endif()
string(REGEX MATCHALL "type=\"(unfinished|vanished|obsolete)\"" open "${checked_in}")
list(LENGTH open count)
if(count GREATER 0)
    message(FATAL_ERROR "${name} has ${count} texts without a finished translation")
endif()
message(STATUS "${name} is in step with the sources and complete")
