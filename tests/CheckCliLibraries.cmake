# cmake -DCLI=sonaro-cli -DPLAY=sonaro-play -P CheckCliLibraries.cmake
# Fails when sonaro-cli would load a sound, MIDI device or window library. The
# same pattern must find FluidSynth in sonaro-play, so a change in how ldd
# prints can not make the check pass on its own.
set(forbidden "lib(fluidsynth|jack|asound|rtmidi|pulse|SDL|X11|Qt)[^ ]*\\.so")

function(libraries_of program out)
  execute_process(COMMAND ldd ${program} OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT text MATCHES "libc\\.so")
    message(FATAL_ERROR "ldd ${program} failed: ${rc} ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

libraries_of(${CLI} cli)
string(REGEX MATCHALL "${forbidden}" found "${cli}")
list(REMOVE_DUPLICATES found)
if(found)
  message(FATAL_ERROR "sonaro-cli loads ${found}; the playing commands belong to sonaro-play")
endif()
libraries_of(${PLAY} play)
if(NOT play MATCHES "libfluidsynth[^ ]*\\.so")
  message(FATAL_ERROR "the check does not see libfluidsynth in sonaro-play:\n${play}")
endif()
