# The release (cmake --workflow --preset release): every download, each made
# by its platform's own build as the presets name it, in a folder of its own
# under this build (build-release/<preset>, so that no everyday build folder
# changes), with the tests left out, which changes no download's bytes; then
# all of them gathered in dist/ with one SHA256SUMS that lists them.
set(ABCEVAL_DIST "${PROJECT_SOURCE_DIR}/dist" CACHE PATH "Where the release's downloads go")
add_custom_target(release ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILDS=${CMAKE_BINARY_DIR} -DDIST=${ABCEVAL_DIST}
          -P ${PROJECT_SOURCE_DIR}/cmake/release_build.cmake
  USES_TERMINAL
  VERBATIM)
