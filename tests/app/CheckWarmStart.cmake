# What a start after the first leaves out. The game program does not link SDL_image: it opens it
# when the first image must be decoded or saved. A start with an empty state directory
# rasterises the menu's art and so opens it, and asks fontconfig for the fonts; a start after it
# finds the art in the raster cache and the fonts where fontconfig found them, and loads
# neither. GAME is the program; its data and state live in a directory of the test's own,
# removed afterwards.
include("${CMAKE_CURRENT_LIST_DIR}/../support/TestTempDir.cmake")
skewers_test_temp_dir(dir skewers-warm-start)
set(faults "")

execute_process(COMMAND readelf -d "${GAME}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  list(APPEND faults "readelf cannot read ${GAME}")
elseif(dynamic MATCHES "SDL2_image")
  list(APPEND faults "the game program links SDL_image at start")
endif()

set(images "Images: libSDL2_image-2.0.so.0 opened")
set(fonts "Text: fontconfig's configuration loaded")
foreach(run cold warm)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
                          SKEWERS_SOUND=off
                          "${GAME}" --headless --until-menu --data-dir "${dir}/data" --state-dir "${dir}/state"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND faults "the ${run} start failed (${rc}): ${err}")
    continue()
  endif()
  file(READ "${dir}/state/skewers.log" log)
  foreach(what images fonts)
    string(FIND "${log}" "${${what}}" at)
    if(run STREQUAL "cold" AND at EQUAL -1)
      list(APPEND faults "the cold start has no line '${${what}}'")
    elseif(run STREQUAL "warm" AND NOT at EQUAL -1)
      list(APPEND faults "the warm start has the line '${${what}}' although nothing changed")
    endif()
  endforeach()
endforeach()

file(REMOVE_RECURSE "${dir}")
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "A start after the first loads what it need not:\n  ${text}")
endif()
