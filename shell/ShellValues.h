#pragma once
// Display values of the whole program that the start-up reads from the
// settings files and several parts of the user interface read later.
// User-interface thread only.

/// Full-screen mode (data.ini "Fullscreen"): no left bar, the start shows the home page.
int GetFullscreenFlag();
void SetFullscreenFlag(int on);
/// Colour switch of the home page (data.ini "HomeColor").
int GetHomeColorFlag();
void SetHomeColorFlag(int value);
/// The classic symbol set (settings.ini [design] "classicsymbols" = 1).
int GetClassicSymbolsFlag();
void SetClassicSymbolsFlag(int on);
