#pragma once
// Every shader compiled and every program linked in a hidden OpenGL 4.2
// core context, by the effects' own loading, with the driver's messages
// shown at the file and line the author wrote.

struct check_context;

// False when there is no display to make a context on; the check then
// says so in one warning.
bool check_shaders(check_context& context);
