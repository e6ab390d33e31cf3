// The baselines: the least a program must do to show the same window
// (start-up) and to draw the same shader every frame (steady frames).

#include <cstdio>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "bench_player.h"
#include "core/gl_window.h"
#include "resources/demo_filesystem.h"
#include "resources/resource_reader.h"

namespace bench {

// Needs a successful glfwInit first. Returns null when there is no primary monitor, when its video
// mode cannot be read, or when open_gl_window yields no window; otherwise the caller destroys the
// window.
GLFWwindow* open_player_like_window(int width, int height) {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) return nullptr;
  window_settings settings;
  settings.width = width;
  settings.height = height;
  settings.mode = mode;
  GLFWwindow* window = open_gl_window(settings).window;
  if (window != nullptr) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
  return window;
}

int child_minimal_startup(const std::string& result) {
  if (glfwInit() != GLFW_TRUE) return 1;
  GLFWwindow* window = open_player_like_window(1280, 720);
  if (window == nullptr) return 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glfwSwapBuffers(window);
  // Taken as soon as the swap returns and before the teardown, so that closing the window is not
  // in the figure. The parent subtracts its own steady-clock stamp, read just before the fork.
  const double first = static_cast<double>(now_ns());
  glfwDestroyWindow(window);
  glfwTerminate();
  return write_numbers(result, {first}) ? 0 : 1;
}

namespace {

// Returns 0 on failure, which glCreateShader never gives for a valid shader, so callers can test
// for it. Needs a current context.
GLuint compile(GLenum kind, const std::string& source) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    std::fprintf(stderr, "bench_player: a baseline shader does not compile\n");
    return 0;
  }
  return shader;
}

// The same quad the single-shader effect draws: 8 floats per vertex.
GLuint make_quad() {
  static const float vertices[] = {-1, 1,  0, 1, 1, 1, 0, 0, 1,  1,  0, 1, 1, 1, 1, 0,
                                   1,  -1, 0, 1, 1, 1, 1, 1, -1, -1, 0, 1, 1, 1, 0, 1};
  // Two triangles sharing the diagonal from top left (0) to bottom right (2).
  static const unsigned elements[] = {0, 1, 2, 2, 3, 0};
  GLuint vao = 0, vbo = 0, ebo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ebo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof elements, elements, GL_STATIC_DRAW);
  // 32 bytes per vertex: three floats at byte 0, three at 12 and two at 24.
  const GLsizei stride = 8 * sizeof(float);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  glEnableVertexAttribArray(2);
  // The vertex array keeps the attribute layout and the element buffer binding, so a draw only has
  // to bind it again.
  glBindVertexArray(0);
  return vao;
}

}  // namespace

// Runs in the demo's folder, like the player.
int child_minimal_frames(const std::string& result, int frames) {
  demo_filesystem fs;  // unopened: loose files
  const std::string vertex_source = read_with_includes("data/base3.vs", fs);
  const std::string fragment_source = read_with_includes("data/shaders/tunnel.fs", fs);
  if (glfwInit() != GLFW_TRUE) return 1;
  GLFWwindow* window = open_player_like_window(frame_width, frame_height);
  if (window == nullptr) return 1;
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source);
  const GLuint fs_shader = compile(GL_FRAGMENT_SHADER, fragment_source);
  if (vs == 0 || fs_shader == 0) return 1;
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs_shader);
  // Takes effect only at the next link, so it must come before glLinkProgram.
  glBindFragDataLocation(program, 0, "outColor");
  glLinkProgram(program);
  const GLuint vao = make_quad();
  // glUniform calls act on the program in use, so this comes before iRes is set. That value stays
  // with the program and is set just once.
  glUseProgram(program);
  const GLint time_location = glGetUniformLocation(program, "iTime");
  glUniform2f(glGetUniformLocation(program, "iRes"), frame_width, frame_height);
  // Asks for a wait on the retrace, but this child inherits vblank_mode and __GL_SYNC_TO_VBLANK
  // set to 0 from the parent, and drivers that heed them do not wait.
  glfwSwapInterval(1);

  const std::int64_t zero = now_ns();
  std::int64_t measured_from = 0;
  for (int frame = 0; frame < warm_up_frames + frames && !glfwWindowShouldClose(window); ++frame) {
    // Read before frame 120 is drawn, so the span holds exactly the frames after the warm-up: with
    // 1200 asked for, 1320 are drawn and the last 1200 timed.
    if (frame == warm_up_frames) measured_from = now_ns();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The subtraction is done in whole nanoseconds before the conversion, as a float could not
    // hold the raw clock value finely enough.
    glUniform1f(time_location, static_cast<float>(now_ns() - zero) * 1e-9f);
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glfwSwapBuffers(window);
    glfwPollEvents();
  }
  // Read before the window is destroyed, to keep the teardown out: 2400 ms over 1200 frames gives
  // 2.0.
  const double ms_per_frame = static_cast<double>(now_ns() - measured_from) / 1e6 / frames;
  glfwDestroyWindow(window);
  glfwTerminate();
  return write_numbers(result, {ms_per_frame}) ? 0 : 1;
}

}  // namespace bench
