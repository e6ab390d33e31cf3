#pragma once
// The iSpectrum sampler in a drawing effect's program: found when the
// program links and pointed at the spectrum unit, and the
// engine's texture bound on that unit when it draws. A program that does not
// declare it sets and binds nothing.

struct drawing_gl_state;

// Notes whether the linked program declares the sampler and points it at
// the spectrum unit; one that declares it asks the engine for the spectrum
// from now on.
void find_spectrum_sampler(drawing_gl_state& gl);
// Binds the engine's texture on the spectrum unit, leaving the active unit
// and every other unit as they were.
void bind_spectrum_texture(const drawing_gl_state& gl);
