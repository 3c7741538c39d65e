# The app's own images, at ":/assets/NAME.svg". The design module only looks the names up, so the
# app, the gallery and the design's tests each compile them in.
function(tandrel_app_images target)
  set(folder ${CMAKE_SOURCE_DIR}/Tandrel/Assets)
  qt_add_resources(${target} tandrel_app_images PREFIX /assets BASE ${folder}
    FILES ${folder}/BrandMark.svg ${folder}/BrandGlyph.svg ${folder}/StatusGlyph.svg ${folder}/Wordmark.svg)
endfunction()
