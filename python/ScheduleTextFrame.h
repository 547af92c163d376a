#pragma once
// schedule_frame's texts: the rows made a chunk at a time without the
// interpreter's lock (ScheduleTextRows), each chunk's texts then made into
// Python strings, with the lock, straight into the frame's object arrays.
#include <pybind11/pybind11.h>

#include "python/LoanFrames.h"

namespace qv::python {

// {name: array} in the columns' order of scheduleFrame: the loan's place
// and the month as int64, the money as objects (str).
pybind11::dict scheduleTextFrame(const LoanColumns& loans);

}  // namespace qv::python
