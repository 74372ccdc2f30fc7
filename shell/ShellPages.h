#pragma once
// Registers the shell's own pages (options, manual, home, EU countries,
// print preview) and the main window's navigation bars with the page
// registry (shell/PageRegistry.h), and gives the PDF export its save dialog.

void RegisterShellPages();
/// The booking views: cash book, bank book and other bookings.
void RegisterCashbookPages();
/// The bank accounts page, and the home page's messages about unbooked
/// bank transactions fed from the stored transactions.
void RegisterBankAccountPages();
