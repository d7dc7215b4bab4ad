# Splits the debugging information off a program that has just been linked:
#   cmake -DOBJCOPY=... -DREADELF=... -DPROGRAM=FILE -DWINDOWS=0|1 -DBUILD_ID_TREE=DIR -P split-debug.cmake
# FILE.debug gets the debugging information and the symbols; FILE keeps neither, nor the
# compilers' .comment notes, and names FILE.debug in its debug link. For an ELF program the
# debugging file is also copied to DIR/.build-id/XX/REST.debug, XX and REST its build ID's
# first two and remaining hexadecimal digits, where debuggers look for it by build ID.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "${shown}: ${problem}")
  endif()
endfunction()

get_filename_component(directory "${PROGRAM}" DIRECTORY)
get_filename_component(name "${PROGRAM}" NAME)
if(WINDOWS)
  run("${OBJCOPY}" --only-keep-debug "${PROGRAM}" "${PROGRAM}.debug")
  # The link is a name: it is looked for beside the program.
  execute_process(COMMAND "${OBJCOPY}" --strip-all "--add-gnu-debuglink=${name}.debug" "${name}"
                  WORKING_DIRECTORY "${directory}" RESULT_VARIABLE status ERROR_VARIABLE problem)
else()
  run("${OBJCOPY}" --only-keep-debug --compress-debug-sections "${PROGRAM}" "${PROGRAM}.debug")
  execute_process(COMMAND "${OBJCOPY}" --strip-all --remove-section=.comment
                          "--add-gnu-debuglink=${name}.debug" "${name}"
                  WORKING_DIRECTORY "${directory}" RESULT_VARIABLE status ERROR_VARIABLE problem)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objcopy cannot strip ${PROGRAM}: ${problem}")
endif()
file(CHMOD "${PROGRAM}.debug" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

if(NOT WINDOWS)
  execute_process(COMMAND env LC_ALL=C "${READELF}" -n "${PROGRAM}" OUTPUT_VARIABLE notes
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${PROGRAM} has no build ID")
  endif()
  file(REMOVE_RECURSE "${BUILD_ID_TREE}")
  file(MAKE_DIRECTORY "${BUILD_ID_TREE}/.build-id/${CMAKE_MATCH_1}")
  file(COPY_FILE "${PROGRAM}.debug" "${BUILD_ID_TREE}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
endif()
