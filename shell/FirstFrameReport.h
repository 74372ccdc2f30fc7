#pragma once
// The first frame of the main window. What the window does not need is
// started once it has painted, so that it never holds up the start (the
// update check at start, which loads the network module). "/firstframe":
// the start-up benchmark starts the real program and needs to know when
// its main window has painted its first frame; the program then writes one
// line to standard output ("first frame", the number of shared libraries
// loaded by then) and ends its event loop; the exit then runs as usual.
#include <functional>

class CWnd;

/// Runs \p then once, after the first whole paint pass of \p frame that
/// follows this call (from the event loop). Never when the window is not
/// painted.
void AfterFirstFrame(CWnd* frame, std::function<void()> then);

/// Reports the first frame \p frame paints after this call, once, then
/// ends the program's event loop.
void ReportFirstFrame(CWnd* frame);
