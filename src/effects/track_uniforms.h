#pragma once
// The sync tracks' uniforms of a program: looked up when an effect starts,
// set before each of its draws. A program keeps a uniform's value until it
// is set again, and most tracks hold still for many frames (on a step key,
// before their first key, after their last), so a value the program already
// holds is not sent again. What a program holds is kept per GL program, not
// per effect: copies of an effect draw with the same program.

#include <vector>
#include <GL/glew.h>

// Each track's location in `program` (linked and in use), in the order of
// sync_uniform_names; -1 where it has none. Forgets what the program was
// known to hold: it may be a new program that GL gave a used name.
std::vector<GLint> look_up_track_uniforms(GLuint program);
// Sets each track's value of this frame where the program does not hold it
// already. `time_location` is set before, every frame, so a track that
// shares it is always set after it.
void set_track_uniforms(GLuint program, const std::vector<GLint>& locations, GLint time_location);
// Before the program is deleted.
void forget_track_uniforms(GLuint program);
