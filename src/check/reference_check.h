#pragma once
// What the description's names refer to: the default music, the assets
// that nothing uses, entries with more textures than texture units.

struct check_context;

void check_references(check_context& context);
