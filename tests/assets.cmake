kestrune_add_test(assets_texture_test
  SOURCES unit/texture_asset_test.cpp unit/assets_test_support.cpp
  MODULES resources assets)
kestrune_add_test(assets_audio_test
  SOURCES unit/audio_asset_test.cpp unit/assets_test_support.cpp
  MODULES resources assets
  LIBS PkgConfig::SNDFILE PkgConfig::SDL2)
