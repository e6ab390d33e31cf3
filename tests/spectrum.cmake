kestrune_add_test(spectrum_unit_tests
  SOURCES unit/spectrum_analysis_test.cpp unit/assets_test_support.cpp
  MODULES resources assets spectrum
  LIBS ZLIB::ZLIB)
