# For the tests that are CMake scripts (cmake -P):
#   skewers_test_temp_dir(VAR PREFIX)
# makes a fresh directory under the system's temporary directory (TMPDIR when that is one),
# named PREFIX-<time>-<random>, and sets VAR to it. The script removes it when it is done.
function(skewers_test_temp_dir var prefix)
  if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(tmp "$ENV{TMPDIR}")
  else()
    set(tmp "/tmp")
  endif()
  string(RANDOM LENGTH 10 suffix)
  string(TIMESTAMP stamp "%s%f")
  set(dir "${tmp}/${prefix}-${stamp}-${suffix}")
  file(MAKE_DIRECTORY "${dir}")
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()
