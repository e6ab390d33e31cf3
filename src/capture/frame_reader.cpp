#include "capture/frame_reader.h"

#include <cstring>

#include <GL/glew.h>

frame_reader::~frame_reader() {
  if (buffers_[0] != 0) glDeleteBuffers(buffer_count, buffers_);
}

bool frame_reader::open(std::int32_t width, std::int32_t height) {
  width_ = width;
  height_ = height;
  frame_bytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  glGenBuffers(buffer_count, buffers_);
  for (unsigned buffer : buffers_) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frame_bytes_), nullptr, GL_STREAM_READ);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

void frame_reader::queue_read() {
  // The effects' final passes draw into framebuffer 0; whatever an effect
  // left bound for reading, the frame is read from there.
  GLint read_framebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[queued_ % buffer_count]);
  // BGRA is the window's own layout in common drivers: read as it is
  // stored, a frame is a copy; read as RGBA, a software driver converts
  // every pixel.
  glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer));
  ++queued_;
}

bool frame_reader::take(std::vector<std::uint8_t>& pixels) {
  if (!pending()) return false;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[taken_ % buffer_count]);
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0,
                                        static_cast<GLsizeiptr>(frame_bytes_), GL_MAP_READ_BIT);
  bool ok = mapped != nullptr;
  if (ok) {
    pixels.resize(frame_bytes_);
    std::memcpy(pixels.data(), mapped, frame_bytes_);
    ok = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  ++taken_;
  return ok;
}
