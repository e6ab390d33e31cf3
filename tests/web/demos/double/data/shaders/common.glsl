// Shared by the demo's shaders.
float full() { return 1.0; }
