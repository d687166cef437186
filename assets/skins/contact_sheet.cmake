# Builds the review sheet of the skins: every file of THEME on a neutral grey
# with its name, small pictures first and the large ones below, at their own
# size. Called by the build with -P; MONTAGE, CONVERT, THEME, EXTRA (more
# pictures to show, ;-separated), WORK and OUTPUT are set on the command line.
file(GLOB_RECURSE files RELATIVE ${THEME} ${THEME}/*.png ${THEME}/*.gif ${THEME}/*.ico)
list(SORT files)
file(MAKE_DIRECTORY ${WORK})

set(small "")
set(large "")
foreach(f ${files})
  set(path ${THEME}/${f})
  if(f MATCHES "\\.gif$")
    set(path "${path}[0,4,8,12,16,20]")  # a few frames of the animation
  endif()
  execute_process(COMMAND ${CONVERT} ${THEME}/${f}[0] -format "%w %h" info:
    OUTPUT_VARIABLE size OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(size)
  list(GET size 0 w)
  list(GET size 1 h)
  set(label "${f}\n${w}x${h}")
  if(w GREATER 420 OR h GREATER 140)
    list(APPEND large -label ${label} ${path})
  else()
    list(APPEND small -label ${label} ${path})
  endif()
endforeach()
foreach(f ${EXTRA})
  get_filename_component(n ${f} NAME)
  list(APPEND small -label "(resource) ${n}" ${f})
endforeach()

set(style -background "#6E6E6E" -fill "#F0F0F0" -font Liberation-Sans -pointsize 11)
execute_process(COMMAND ${MONTAGE} ${style} ${small} -tile 6x -geometry +12+10 ${WORK}/small.png
  RESULT_VARIABLE rc1)
execute_process(COMMAND ${MONTAGE} ${style} ${large} -tile 3x -geometry +12+10 ${WORK}/large.png
  RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "contact sheet: montage failed")
endif()
execute_process(COMMAND ${CONVERT} -background "#6E6E6E" ${WORK}/small.png ${WORK}/large.png
  -gravity north -append +repage -depth 8 ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "contact sheet: append failed")
endif()
