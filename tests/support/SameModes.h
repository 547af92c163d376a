#pragma once
// Whether two terminal mode sets agree in every field a program may change
// and must put back.
#include <termios.h>

#include <algorithm>
#include <iterator>

namespace qv::testing {

inline bool sameModes(const termios& left, const termios& right) {
  return left.c_iflag == right.c_iflag && left.c_oflag == right.c_oflag &&
         left.c_cflag == right.c_cflag && left.c_lflag == right.c_lflag &&
         std::equal(std::begin(left.c_cc), std::end(left.c_cc), std::begin(right.c_cc)) &&
         ::cfgetispeed(&left) == ::cfgetispeed(&right) &&
         ::cfgetospeed(&left) == ::cfgetospeed(&right);
}

}  // namespace qv::testing
