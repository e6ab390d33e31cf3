#pragma once
// The description's sync tracks: the "sync" block, each track's file, and
// float uniforms of the demo's shaders that no track sets.

struct check_context;

void check_sync(check_context& context);
