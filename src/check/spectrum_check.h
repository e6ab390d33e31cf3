#pragma once
// Shaders that declare the iSpectrum sampler in a demo whose music does not
// play: their spectrum stays silent.

struct check_context;

void check_spectrum(check_context& context);
