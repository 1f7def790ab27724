// What the fuzz targets share: taking an input apart into values, and the files and program
// directory a run works in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirx_fuzz {

// Values read from the front of an input, zero once it is used up, so that every input, however
// short, is a whole run.
class Input {
  public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t left() const { return size_ - pos_; }

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t Word() {
        const uint16_t high = Byte();
        return static_cast<uint16_t>(high << 8 | Byte());
    }
    // Up to count bytes, fewer at the end of the input.
    std::string Bytes(std::size_t count) {
        const std::size_t n = count < left() ? count : left();
        std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }
    std::string Rest() { return Bytes(left()); }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A directory of this run's own, memory-backed when it can be (the readers sync their files):
// a fixed name in /tmp could be another user's file or link.
std::string RunDirectory(const char* tag);

// Writes bytes to dir/name whole; aborts when it cannot, as no run means anything then.
std::string WriteFile(const std::string& dir, const char* name, const std::string& bytes);

// A file's whole content; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The directory the running executable lies in (the build puts the resource files there).
std::string ExecutableDirectory();

// Copies a file from the executable's directory into dir.
void CopyBesideExecutable(const char* name, const std::string& dir);

}  // namespace mirx_fuzz

namespace mirx_fuzz {

// A QApplication on the offscreen platform in a home of the run's own, for the targets that run
// a program's panels.
void StartOffscreenApplication(int* argc, char*** argv);

// A program directory of this run's own holding a copy of resourceFile, which GetProjectDir
// answers from now on; COM ports 1 to 16 lead to a node that does not exist, so the program starts
// with its panels and no line.
std::string StartProgramDirectory(const char* tag, const char* resourceFile);

}  // namespace mirx_fuzz
