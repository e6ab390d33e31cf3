#pragma once
// Every texture image decodes, and so does the default music (in the
// archive only MP3 plays); the music's length is kept for the time line.

struct check_context;

void check_assets(check_context& context, bool verbose);
