# The web page, built by Emscripten: the program as kelvox.js and kelvox.wasm beside the page, its
# scripts, an icon and the shape files that the native build wrote.
set(KELVOX_SHAPE_DIR "" CACHE PATH "Folder holding kelvox.ega and kelvox.cga")
set(KELVOX_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the site is put together")
if(NOT KELVOX_SHAPE_DIR)
  message(FATAL_ERROR "KELVOX_SHAPE_DIR must name the native build's folder of shape files")
endif()

file(GLOB KELVOX_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp src/page_watch/*.cpp)
add_executable(kelvox ${KELVOX_WEB_SOURCES})
target_link_libraries(kelvox PRIVATE kelvox_game kelvox_warnings)
set(KELVOX_WEB_EXPORTS _main _malloc _web_key_down _web_key_up _web_focus_lost _web_take_picture
    _web_layout _web_text_screen _web_text_attribute _web_joystick _web_watch_games _web_game_state)
list(JOIN KELVOX_WEB_EXPORTS "," KELVOX_WEB_EXPORT_LIST)
target_link_options(kelvox PRIVATE
  # The program keeps its blocking waits; each one lets the page run.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sINVOKE_RUN=0 -lidbfs.js
  "-sEXPORTED_FUNCTIONS=${KELVOX_WEB_EXPORT_LIST}"
  "-sEXPORTED_RUNTIME_METHODS=callMain,FS,stringToUTF8,IDBFS,UTF8ToString,addRunDependency,removeRunDependency")
set_target_properties(kelvox PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${KELVOX_WEB_SITE_DIR})

set(KELVOX_SITE_FILES)
foreach(page_file index.html kelvox_page.js speaker_worklet.js icon.svg)
  set(source ${PROJECT_SOURCE_DIR}/src/platform/web/page/${page_file})
  add_custom_command(OUTPUT ${KELVOX_WEB_SITE_DIR}/${page_file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${KELVOX_WEB_SITE_DIR}/${page_file}
                     DEPENDS ${source} VERBATIM)
  list(APPEND KELVOX_SITE_FILES ${KELVOX_WEB_SITE_DIR}/${page_file})
endforeach()
foreach(shape_file kelvox.ega kelvox.cga)
  add_custom_command(OUTPUT ${KELVOX_WEB_SITE_DIR}/${shape_file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${KELVOX_SHAPE_DIR}/${shape_file}
                             ${KELVOX_WEB_SITE_DIR}/${shape_file}
                     DEPENDS ${KELVOX_SHAPE_DIR}/${shape_file} VERBATIM)
  list(APPEND KELVOX_SITE_FILES ${KELVOX_WEB_SITE_DIR}/${shape_file})
endforeach()
add_custom_target(kelvox_site ALL DEPENDS ${KELVOX_SITE_FILES})
