# Runs make_screenshots (TOOL) at a small size into a directory of its own under the system's
# temporary directory (its player data too, through TMPDIR) and checks that it ends well — the
# menu and settings open, a level starts, its timed order runs out into the fail screen and
# level 1 is won by taps — and that every picture is a PNG. The directory is removed afterwards.
include("${CMAKE_CURRENT_LIST_DIR}/../support/TestTempDir.cmake")
skewers_test_temp_dir(out skewers-shots)
file(MAKE_DIRECTORY "${out}/tmp")

execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${out}/tmp" SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null
                        "${TOOL}" "${out}" --size 270x480 --lang en
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
set(faults "")
if(NOT rc EQUAL 0)
  list(APPEND faults "make_screenshots failed (${rc}): ${err}")
endif()
foreach(what menu settings play fail win)
  set(file "${out}/${what}-270x480.png")
  if(NOT EXISTS "${file}")
    list(APPEND faults "${what}-270x480.png was not written")
    continue()
  endif()
  file(READ "${file}" head LIMIT 8 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a")
    list(APPEND faults "${what}-270x480.png is not a PNG")
  endif()
endforeach()
file(GLOB left "${out}/tmp/*")
if(left)
  list(APPEND faults "the tool left its player data behind: ${left}")
endif()
file(REMOVE_RECURSE "${out}")
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "make_screenshots:\n  ${text}")
endif()
