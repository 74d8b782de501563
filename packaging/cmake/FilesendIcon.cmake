# Every raster icon, the window's own and the installed ones, is rendered from
# the one drawing packaging/icons/filesend.svg when the project is built.
find_program(FILESEND_RSVG_CONVERT rsvg-convert)
if(NOT FILESEND_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the icons: install Debian's librsvg2-bin "
    "(scripts/deps.sh does)")
endif()
set(FILESEND_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icons/filesend.svg)

# Adds the rule that renders the icon as a square PNG of `size` pixels.
function(filesend_render_icon size output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${FILESEND_RSVG_CONVERT} --width ${size} --height ${size}
      --output ${output} ${FILESEND_ICON_SVG}
    DEPENDS ${FILESEND_ICON_SVG}
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
endfunction()
