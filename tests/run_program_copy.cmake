# Runs the program from a private copy of its folder, with private home and data folders, so that what it
# writes beside itself (PrtInfo.ini, Utility.ini, ...) never lands in the build's program folder. Fails when
# the program fails or when the build's program folder changed meanwhile.
# Arguments: -DPROGRAM=<path of the built program>
if(NOT PROGRAM)
  message(FATAL_ERROR "PROGRAM not given")
endif()
get_filename_component(program_dir "${PROGRAM}" DIRECTORY)
get_filename_component(program_name "${PROGRAM}" NAME)

# What the build's program folder holds, with each file's time, before and after.
function(snapshot out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${program_dir}" "${program_dir}/*")
  list(SORT files)
  set(lines "")
  foreach(f IN LISTS files)
    file(TIMESTAMP "${program_dir}/${f}" stamp "%Y-%m-%dT%H:%M:%S" UTC)
    list(APPEND lines "${f}@${stamp}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

snapshot(before)
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${work}")
  message(FATAL_ERROR "no private folder")
endif()
file(MAKE_DIRECTORY "${work}/home" "${work}/data")
file(COPY "${program_dir}/" DESTINATION "${work}/bin")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen PU_LINK_LOOPBACK_ONLY=1 PU_EXIT_AFTER_MS=300 HOME=${work}/home
          LOCALAPPDATA=${work}/data XDG_RUNTIME_DIR=${work} --unset=XDG_DATA_HOME "${work}/bin/${program_name}"
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE result)
file(REMOVE_RECURSE "${work}")
snapshot(after)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the program ended with ${result}")
endif()
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the build's program folder changed:\nbefore: ${before}\nafter:  ${after}")
endif()
