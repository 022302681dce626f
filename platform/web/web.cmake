# The page: the game over the web backend (platform/web), built by
# Emscripten into a folder that any static file server can serve:
#   page/index.html  zorbena.js  zorbena.wasm  zorbena-data.js  zorbena.data
# The data package holds the atlas, the sounds and the page's text, baked
# by tools/bake_text with the desktop's own font engine and Shift-JIS
# decoding; the host build of that tool is made here too (host-tools/).

# Debian's emcc finds its JavaScript helpers only through NODE_PATH.
set(ZORBENA_NODE_PATH /usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${ZORBENA_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${ZORBENA_NODE_PATH})

include_directories(${CMAKE_SOURCE_DIR})

set(page_dir ${CMAKE_BINARY_DIR}/page)
set(stage_dir ${CMAKE_BINARY_DIR}/stage)

include(ExternalProject)
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++
  # A build of its own, not a part of the outer make's job server.
  BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS ${CMAKE_COMMAND} --build <BINARY_DIR> --target bake_text make_cp932_table
                --parallel 4
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host-tools/tools/bake_text ${CMAKE_BINARY_DIR}/host-tools/tools/make_cp932_table)
set(bake_text ${CMAKE_BINARY_DIR}/host-tools/tools/bake_text)

# The table of CP932 codes that "..."_sjis literals are encoded from, made by
# the host's iconv as on the desktop.
set(cp932_table ${CMAKE_BINARY_DIR}/generated/cp932_table.h)
add_custom_command(OUTPUT ${cp932_table}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
                   COMMAND ${CMAKE_BINARY_DIR}/host-tools/tools/make_cp932_table ${cp932_table}
                   DEPENDS host_tools)
add_custom_target(zorbena_cp932_table DEPENDS ${cp932_table})
include_directories(${CMAKE_BINARY_DIR}/generated)

# The game's libraries, one a folder as on the desktop.
set(ZORBENA_GAME_FOLDERS shell res gfx audio input world scenes app)
set(game_sources_utf8)
foreach(folder ${ZORBENA_GAME_FOLDERS})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND game_sources_utf8 ${sources})
  add_library(zorbena_${folder} STATIC ${sources})
  add_dependencies(zorbena_${folder} zorbena_cp932_table)
endforeach()
set(ZORBENA_GAME_LIBS zorbena_app zorbena_scenes zorbena_world zorbena_input zorbena_gfx zorbena_audio zorbena_shell
                      zorbena_res)

# The platform core without what the page lacks: fontconfig and FreeType
# (the glyphs are baked) and iconv's CP932 (decoded by the baked table).
set(web_core_sources)
foreach(room base raster text testing sound win32 input d3d)
  file(GLOB room_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/${room}/*.cpp)
  list(APPEND web_core_sources ${room_sources})
endforeach()
list(REMOVE_ITEM web_core_sources ${CMAKE_SOURCE_DIR}/platform/text/freetype_source.cpp
     ${CMAKE_SOURCE_DIR}/platform/text/sjis.cpp)
list(APPEND web_core_sources ${CMAKE_SOURCE_DIR}/platform/text/page/baked_source.cpp)
file(GLOB web_backend_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/base/data_folder.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS ZORBENA_DATA_FROM_BINDIR="../share/zorbena")
# The rasterizer's SSE2 kernels run as WebAssembly SIMD, through Emscripten's
# SSE2 headers (every browser of this decade has it): the same integer
# arithmetic, so the same pixels as the plain paths.
file(GLOB raster_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/raster/*.cpp)
set_property(SOURCE ${raster_sources} APPEND PROPERTY COMPILE_OPTIONS -msimd128 -msse2)
# The page's own conversion of the picture for the canvas is WebAssembly SIMD too.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/web/web_page.cpp APPEND PROPERTY COMPILE_OPTIONS -msimd128)
add_library(zorbena_platform_web STATIC ${web_core_sources} ${web_backend_sources})
add_dependencies(zorbena_platform_web zorbena_cp932_table)

# The page keeps the player's replay script and shows an opened recording
# with the desktop's script reader and feeder.
set(page_sources app/main/zorbena_web_main.cpp replay/script.cpp replay/script_file.cpp replay/feeder.cpp
                 replay/show_recording.cpp)
add_executable(zorbena ${page_sources})
target_link_libraries(zorbena PRIVATE ${ZORBENA_GAME_LIBS} zorbena_platform_web)
# The game's blocking loops (the message loop, the modal dialog) give the
# browser its turn through Asyncify. Static data starts at 64 KiB: a name
# below that address would pass for an integer resource id
# (IS_INTRESOURCE), which Windows never hands out as a pointer.
#
# Asyncify instruments every function that may be on the stack at a wait,
# and any indirect call counts as one that may reach a wait. The functions
# in asyncify_remove.txt (the rasterizer, the font engine, the C library's
# formatting, files and allocation) make indirect calls only to drawing,
# formatting and file code, never to a wait: they are left plain, and with
# them their callers that have no other way to a wait.
set(asyncify_remove ${CMAKE_CURRENT_LIST_DIR}/asyncify_remove.txt)
set(page_link_options -sASYNCIFY -sASYNCIFY_REMOVE=@${asyncify_remove} -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
                      -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -sGLOBAL_BASE=65536)
target_link_options(zorbena PRIVATE ${page_link_options})
set_target_properties(zorbena PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page_dir} SUFFIX .js LINK_DEPENDS ${asyncify_remove})

# The same page with Asyncify's checks (page-checked/, for the browser
# tests): a wait reached through a function the list leaves plain stops it
# with an error instead of going on with a broken stack.
set(checked_dir ${CMAKE_BINARY_DIR}/page-checked)
add_executable(zorbena_checked ${page_sources})
target_link_libraries(zorbena_checked PRIVATE ${ZORBENA_GAME_LIBS} zorbena_platform_web)
target_link_options(zorbena_checked PRIVATE ${page_link_options} -sASSERTIONS=1)
set_target_properties(zorbena_checked PROPERTIES OUTPUT_NAME zorbena RUNTIME_OUTPUT_DIRECTORY ${checked_dir} SUFFIX .js
                                                 LINK_DEPENDS ${asyncify_remove})

# The data package: the game's data files and the baked text under /res.
set(staged_data)
foreach(file res/image.bmp res/gon1.wav res/gon2.wav res/gon3.wav res/gon4.wav)
  add_custom_command(OUTPUT ${stage_dir}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${file} ${stage_dir}/${file}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${file})
  list(APPEND staged_data ${stage_dir}/${file})
endforeach()
add_custom_command(OUTPUT ${stage_dir}/res/text.bin
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${stage_dir}/res
                   COMMAND ${bake_text} ${stage_dir}/res/text.bin ${game_sources_utf8}
                   DEPENDS ${bake_text} ${game_sources_utf8} host_tools)
list(APPEND staged_data ${stage_dir}/res/text.bin)
find_program(ZORBENA_FILE_PACKAGER file_packager.py PATHS /usr/share/emscripten/tools REQUIRED)
add_custom_command(OUTPUT ${page_dir}/zorbena.data ${page_dir}/zorbena-data.js
                   COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${ZORBENA_NODE_PATH}
                           python3 ${ZORBENA_FILE_PACKAGER} ${page_dir}/zorbena.data --preload ${stage_dir}/res@/res
                           --js-output=${page_dir}/zorbena-data.js
                   DEPENDS ${staged_data} VERBATIM)
add_custom_command(OUTPUT ${page_dir}/index.html
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/index.html ${page_dir}/index.html
                   DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/index.html)
add_custom_target(zorbena_page ALL DEPENDS ${page_dir}/zorbena.data ${page_dir}/zorbena-data.js ${page_dir}/index.html)
add_dependencies(zorbena_page zorbena)
set(checked_copies)
foreach(file zorbena.data zorbena-data.js index.html)
  add_custom_command(OUTPUT ${checked_dir}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${page_dir}/${file} ${checked_dir}/${file}
                     DEPENDS ${page_dir}/${file})
  list(APPEND checked_copies ${checked_dir}/${file})
endforeach()
add_custom_target(zorbena_page_checked ALL DEPENDS ${checked_copies})
add_dependencies(zorbena_page_checked zorbena_checked)
