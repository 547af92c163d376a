// The key decoder on arbitrary byte streams, cut into chunks that arrive at
// increasing times, with ticks in between.
//
// Input: byte 0 chooses UTF-8 (bit 0). Then, repeatedly, a control byte and
// a chunk: the low 4 bits give the chunk's length less one, the high 4 bits
// the time since the previous chunk in steps of 8 ms (so gaps fall on both
// sides of the Esc wait).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "terminal/KeyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const qv::KeyTable table = qv::builtInKeyTable();
  qv::KeyDecoder decoder(table, (data[0] & 1) != 0);
  qv::KeyQueue keys;
  qv::DecoderTime now{0};
  std::size_t fed = 0;

  auto tickAt = [&](qv::DecoderTime when) {
    decoder.tick(when, keys);
    const auto deadline = decoder.deadline();
    qv::require(!deadline || *deadline > when, "a tick resolves everything that is due");
  };

  for (std::size_t i = 1; i < size;) {
    const std::uint8_t control = data[i++];
    const std::size_t length = std::min<std::size_t>((control & 0x0F) + 1, size - i);
    const int gap = (control >> 4) * 8;
    if (gap > 0) {
      now += qv::DecoderTime(gap);
      tickAt(now);
    }
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now, keys);
    fed += length;
    i += length;
  }
  // The terminal ticks when the decoder asks: after that nothing may wait.
  if (const auto deadline = decoder.deadline()) {
    qv::require(*deadline >= now, "the deadline is not in the past");
    tickAt(*deadline);
  }
  qv::require(!decoder.deadline(), "nothing waits after its deadline");
  qv::require(keys.size() <= fed, "every key takes at least one byte");
  return 0;
}
