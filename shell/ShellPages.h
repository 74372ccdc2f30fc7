#pragma once
// Registers the shell's own pages (options, manual, home) and the main
// window's navigation bars with the page registry (shell/PageRegistry.h).

void RegisterShellPages();
/// The booking views: cash book, bank book and other bookings.
void RegisterCashbookPages();
