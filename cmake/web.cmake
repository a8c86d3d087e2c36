# The web page from the native build: Emscripten builds it as a project of its own into
# KELVOX_WEB_SITE_DIR, with the shape files made here, and headless Chromium tests it.
find_program(KELVOX_EMCMAKE emcmake)
find_program(KELVOX_EM_CONFIG em-config)
find_program(KELVOX_NODE NAMES node nodejs)
find_program(KELVOX_NPM npm)
find_program(KELVOX_CHROMIUM chromium)
if(NOT KELVOX_EMCMAKE OR NOT KELVOX_EM_CONFIG)
  message(WARNING "No emscripten: the web page is not built or tested (scripts/install-deps)")
  return()
endif()

set(KELVOX_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site)
# Debian's node modules for Emscripten's optimizer, when node itself comes from elsewhere.
set(KELVOX_EM_ENV NODE_PATH=/usr/share/nodejs)
# Emscripten builds its libraries into its cache on first use; where the installed cache cannot
# be written, the build folder keeps one of its own (a cold one takes a few minutes).
execute_process(COMMAND ${KELVOX_EM_CONFIG} CACHE OUTPUT_VARIABLE KELVOX_EM_SYSTEM_CACHE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND test -w ${KELVOX_EM_SYSTEM_CACHE} RESULT_VARIABLE KELVOX_EM_CACHE_LOCKED)
if(KELVOX_EM_CACHE_LOCKED)
  list(APPEND KELVOX_EM_ENV EM_CACHE=${CMAKE_BINARY_DIR}/emscripten-cache EM_FROZEN_CACHE=)
endif()
list(JOIN KELVOX_EM_ENV "|" KELVOX_EM_ENV_ITEMS)

# The site's icons, made of the game's art as the desktop's are.
set(KELVOX_WEB_ICON_DIR ${CMAKE_BINARY_DIR}/web-icons)
set(KELVOX_WEB_ICONS)
foreach(size 192 512)
  set(icon ${KELVOX_WEB_ICON_DIR}/icon-${size}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVOX_WEB_ICON_DIR}
    COMMAND mkicon ${KELVOX_ICON_ART} ${size} ${icon}
    DEPENDS mkicon ${KELVOX_ICON_ART}
    VERBATIM)
  list(APPEND KELVOX_WEB_ICONS ${icon})
endforeach()
add_custom_target(kelvox_web_icons DEPENDS ${KELVOX_WEB_ICONS})

include(ExternalProject)
ExternalProject_Add(kelvox_web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/web
  LIST_SEPARATOR |
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env ${KELVOX_EM_ENV_ITEMS} ${KELVOX_EMCMAKE} ${CMAKE_COMMAND}
                    -S <SOURCE_DIR> -B <BINARY_DIR> -G ${CMAKE_GENERATOR}
                    -DCMAKE_BUILD_TYPE=Release -DKELVOX_WERROR=${KELVOX_WERROR}
                    -DKELVOX_EM_ENV=${KELVOX_EM_ENV_ITEMS}
                    -DKELVOX_SHAPE_DIR=${KELVOX_DATA_DIR}
                    -DKELVOX_WEB_ICON_DIR=${KELVOX_WEB_ICON_DIR}
                    -DKELVOX_WEB_SITE_DIR=${KELVOX_WEB_SITE_DIR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  DEPENDS kelvox_shape_files kelvox_web_icons)

if(NOT KELVOX_NODE OR NOT KELVOX_NPM OR NOT KELVOX_CHROMIUM)
  message(WARNING "No node, npm or chromium: the web page is built but not tested")
  return()
endif()
# puppeteer-core from npm into the build folder; it drives the installed chromium.
set(KELVOX_WEB_TEST_DIR ${CMAKE_BINARY_DIR}/web-test)
set(KELVOX_PUPPETEER ${KELVOX_WEB_TEST_DIR}/node_modules/puppeteer-core/package.json)
add_custom_command(
  OUTPUT ${KELVOX_PUPPETEER}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/tests/web/package.json
          ${KELVOX_WEB_TEST_DIR}/package.json
  COMMAND ${CMAKE_COMMAND} -E env PUPPETEER_SKIP_DOWNLOAD=1 ${KELVOX_NPM} install --prefix
          ${KELVOX_WEB_TEST_DIR} --no-audit --no-fund --ignore-scripts --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${KELVOX_PUPPETEER}
  DEPENDS ${PROJECT_SOURCE_DIR}/tests/web/package.json
  COMMENT "Installing puppeteer-core for the page's test"
  VERBATIM)
add_custom_target(kelvox_web_test_tools ALL DEPENDS ${KELVOX_PUPPETEER})

add_test(NAME web_page COMMAND ${KELVOX_NODE} ${PROJECT_SOURCE_DIR}/tests/web/page_test.js)
# The speaker's audio worklet on its own, in Node.
add_test(NAME web_speaker_worklet
         COMMAND ${KELVOX_NODE} ${PROJECT_SOURCE_DIR}/tests/web/speaker_worklet_test.js)
set_tests_properties(web_speaker_worklet PROPERTIES LABELS web TIMEOUT 60)
# On a phone: touch controls in portrait and landscape; installed and offline: the web app.
add_test(NAME web_touch COMMAND ${KELVOX_NODE} ${PROJECT_SOURCE_DIR}/tests/web/touch_test.js)
add_test(NAME web_app COMMAND ${KELVOX_NODE} ${PROJECT_SOURCE_DIR}/tests/web/app_test.js)
# Tabs sharing the files, a tab out of sight; the browser's storage missing, full or cleared.
add_test(NAME web_tabs COMMAND ${KELVOX_NODE} ${PROJECT_SOURCE_DIR}/tests/web/tabs_test.js)
add_test(NAME web_storage COMMAND ${KELVOX_NODE} ${PROJECT_SOURCE_DIR}/tests/web/storage_test.js)
# Recordings made in the page replay in the simulator, and the simulator's in the page.
add_test(NAME web_recording COMMAND ${KELVOX_NODE} ${PROJECT_SOURCE_DIR}/tests/web/recording_test.js)
set(KELVOX_RECORDING_TEST_TOOLS "KELVOX_SIM=set:$<TARGET_FILE:kelvox-sim>")
if(TARGET kelvox-hall)
  list(APPEND KELVOX_RECORDING_TEST_TOOLS "KELVOX_HALL=set:$<TARGET_FILE:kelvox-hall>")
endif()
set_tests_properties(web_recording PROPERTIES ENVIRONMENT_MODIFICATION "${KELVOX_RECORDING_TEST_TOOLS}")
set_tests_properties(web_page web_touch web_app web_tabs web_storage web_recording PROPERTIES
  TIMEOUT 300
  LABELS web
  ENVIRONMENT "NODE_PATH=${KELVOX_WEB_TEST_DIR}/node_modules;KELVOX_SITE_DIR=${KELVOX_WEB_SITE_DIR};KELVOX_CHROMIUM=${KELVOX_CHROMIUM};KELVOX_SHOTS_DIR=${KELVOX_WEB_TEST_DIR}/shots")
