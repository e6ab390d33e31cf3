#pragma once
// Every shader and asset file the description names is there in the
// source the player will read (the archive or the loose files), and every
// "#include " in a shader names a file that is.

struct check_context;

void check_resources(check_context& context);
