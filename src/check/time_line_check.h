#pragma once
// What the time line will silently not show: entries that end before they
// start, items hidden for their whole span by an item started earlier
// (only the first active item is drawn), items after the end of the music,
// and triangles whose indices run past the vertex list.

struct check_context;

void check_time_line(check_context& context);
