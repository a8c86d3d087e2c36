# The web page, built by Emscripten: the program as kelvox.js and kelvox.wasm beside the page, its
# scripts, its manifest and icons, the shape files and the icons that the native build wrote, and
# a service worker stamped with the version of them all.
set(KELVOX_SHAPE_DIR "" CACHE PATH "Folder holding kelvox.ega and kelvox.cga")
set(KELVOX_WEB_ICON_DIR "" CACHE PATH "Folder holding the site's icons icon-192.png and icon-512.png")
set(KELVOX_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the site is put together")
if(NOT KELVOX_SHAPE_DIR OR NOT KELVOX_WEB_ICON_DIR)
  message(FATAL_ERROR "KELVOX_SHAPE_DIR and KELVOX_WEB_ICON_DIR must name the native build's folders")
endif()

file(GLOB KELVOX_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp src/page_watch/*.cpp)
add_executable(kelvox ${KELVOX_WEB_SOURCES})
target_link_libraries(kelvox PRIVATE kelvox_game kelvox_warnings)
# The page's recordings name the version they were made by.
target_compile_definitions(kelvox PRIVATE KELVOX_VERSION="${PROJECT_VERSION}")
set(KELVOX_WEB_EXPORTS _main _malloc _web_key_down _web_key_up _web_focus_lost _web_take_picture
    _web_text_screen _web_text_attribute _web_joystick _web_watch_games _web_game_state
    _web_replay_load _web_replay_error _web_replay_stop _web_now_ms _web_watch_game_ends
    _web_game_ended _web_recording_end _web_recording_ended)
list(JOIN KELVOX_WEB_EXPORTS "," KELVOX_WEB_EXPORT_LIST)
target_link_options(kelvox PRIVATE
  # The program keeps its blocking waits; each one lets the page run.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sINVOKE_RUN=0
  "-sEXPORTED_FUNCTIONS=${KELVOX_WEB_EXPORT_LIST}"
  "-sEXPORTED_RUNTIME_METHODS=callMain,FS,stringToUTF8,UTF8ToString,addRunDependency,removeRunDependency")
set_target_properties(kelvox PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${KELVOX_WEB_SITE_DIR})

set(KELVOX_SITE_FILES)
foreach(page_file index.html kelvox_store.js kelvox_page.js kelvox_touch.js kelvox_recording.js
                  speaker_worklet.js icon.svg manifest.webmanifest)
  set(source ${PROJECT_SOURCE_DIR}/src/platform/web/page/${page_file})
  add_custom_command(OUTPUT ${KELVOX_WEB_SITE_DIR}/${page_file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${KELVOX_WEB_SITE_DIR}/${page_file}
                     DEPENDS ${source} VERBATIM)
  list(APPEND KELVOX_SITE_FILES ${KELVOX_WEB_SITE_DIR}/${page_file})
endforeach()
foreach(native_file ${KELVOX_SHAPE_DIR}/kelvox.ega ${KELVOX_SHAPE_DIR}/kelvox.cga
                    ${KELVOX_WEB_ICON_DIR}/icon-192.png ${KELVOX_WEB_ICON_DIR}/icon-512.png)
  get_filename_component(name ${native_file} NAME)
  add_custom_command(OUTPUT ${KELVOX_WEB_SITE_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${native_file} ${KELVOX_WEB_SITE_DIR}/${name}
                     DEPENDS ${native_file} VERBATIM)
  list(APPEND KELVOX_SITE_FILES ${KELVOX_WEB_SITE_DIR}/${name})
endforeach()

# Every file above and the program's two make the version the service worker keeps offline.
set(KELVOX_SERVICE_WORKER ${KELVOX_WEB_SITE_DIR}/service_worker.js)
set(KELVOX_SERVICE_WORKER_TEMPLATE ${PROJECT_SOURCE_DIR}/src/platform/web/page/service_worker.js.in)
set(KELVOX_OFFLINE_NAMES kelvox.js kelvox.wasm)
foreach(site_file ${KELVOX_SITE_FILES})
  get_filename_component(name ${site_file} NAME)
  list(APPEND KELVOX_OFFLINE_NAMES ${name})
endforeach()
list(JOIN KELVOX_OFFLINE_NAMES "," KELVOX_OFFLINE_LIST)
add_custom_command(
  OUTPUT ${KELVOX_SERVICE_WORKER}
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${KELVOX_WEB_SITE_DIR} -DTEMPLATE=${KELVOX_SERVICE_WORKER_TEMPLATE}
          -DOUTPUT=${KELVOX_SERVICE_WORKER} -DFILES=${KELVOX_OFFLINE_LIST}
          -P ${PROJECT_SOURCE_DIR}/cmake/stamp_service_worker.cmake
  DEPENDS kelvox ${KELVOX_SITE_FILES} ${KELVOX_SERVICE_WORKER_TEMPLATE}
          ${PROJECT_SOURCE_DIR}/cmake/stamp_service_worker.cmake
  COMMENT "Stamping the site's version into its service worker"
  VERBATIM)
add_custom_target(kelvox_site ALL DEPENDS ${KELVOX_SITE_FILES} ${KELVOX_SERVICE_WORKER})
