// GLSL 4.20 converts these ints to floats by itself; GLSL ES 3.00 refuses.
float full() { return 1; }
