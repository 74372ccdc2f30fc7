#pragma once
// "/firstframe": the start-up benchmark starts the real program and needs
// to know when its main window has painted its first frame. The program
// then writes one line to standard output ("first frame", the number of
// shared libraries loaded by then) and ends its event loop; the exit then
// runs as usual.
class CWnd;

/// Reports the first frame \p frame paints after this call, once, then
/// ends the program's event loop.
void ReportFirstFrame(CWnd* frame);
