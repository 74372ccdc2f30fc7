/*
 * Keeps three display switches in file-local variables; two setters reduce any non-zero value to
 * 1, while the home page colour is stored unchanged.
 */
#include "shell/ShellValues.h"

namespace {
int g_fullscreen = 1;
int g_homeColor = 1;
int g_classicSymbols = 0;
}  // namespace

int GetFullscreenFlag() { return g_fullscreen; }
void SetFullscreenFlag(int on) { g_fullscreen = on ? 1 : 0; }
int GetHomeColorFlag() { return g_homeColor; }
void SetHomeColorFlag(int value) { g_homeColor = value; }
int GetClassicSymbolsFlag() { return g_classicSymbols; }
void SetClassicSymbolsFlag(int on) { g_classicSymbols = on ? 1 : 0; }
